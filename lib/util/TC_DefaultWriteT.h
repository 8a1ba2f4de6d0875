#pragma once
// The log roll's write policy: the lines of a batch in order, then one flush of the stream.
#include <ostream>

namespace sdkzif {

class TC_DefaultWriteT {
public:
    template <typename LineList>
    void write(std::ostream& out, const LineList& lines) const {
        for (const auto& line : lines) out << line;
        out.flush();
    }
};

}  // namespace sdkzif
