#pragma once
// Field names come from the data host and become file names of the daily field store, which
// also removes those files. Only a plain name may reach the disk.
#include <cstddef>
#include <string>

namespace ryn {

class FieldFileName {
public:
    // Longest accepted name: the usual limit of one file-name component.
    static constexpr std::size_t kMaxLength = 255;

    // True for a non-empty name of at most kMaxLength bytes without '/', '\\' or NUL that is
    // neither "." nor "..": a name that stays one entry inside its directory.
    static bool isPlain(const std::string& name);
};

}  // namespace ryn
