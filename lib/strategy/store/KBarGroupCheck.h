#pragma once
// Whether a bar group can be used: its blob uncompresses and decodes (the group and each of its
// bars), and its bars come in strictly increasing timeStop. A group that fails one of these
// yields an empty or a wrong history once stored, so the store refuses it and its reads report it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/algo/KBar.h"
#include "records/algo/KBarGroupBin.h"

namespace ryn {

class KBarGroupCheck {
public:
    // Empty when the blob holds a sound group; otherwise what is wrong with it, for a log line.
    // Each bar is decoded once, into one record reused for all of them.
    static std::string blobFault(const std::string& blob);
    // The same, with the code of the fault in `code`: ENO_DATA_UNCOMPRESS_FAIL for a blob that
    // does not uncompress or decode, ENO_KBAR_DATA_UNVALID for bars out of order, else ENO_SUCC.
    static std::string blobFault(const std::string& blob, int& code);
    // Empty when the bars come in strictly increasing timeStop; otherwise the first two that do not.
    static std::string orderFault(const std::vector<algo::KBar>& bars);

private:
    // Decoded texts larger than this are not kept for the next check.
    static constexpr std::size_t kKeptBytes = 4 * 1024 * 1024;

    static std::string decodedFault(const std::string& blob, std::string& text, algo::KBarGroupBin& groupBin,
                                    algo::KBar& bar, int& code);
    static std::string orderFaultText(std::size_t index, int64_t previous, int64_t timeStop);
};

}  // namespace ryn
