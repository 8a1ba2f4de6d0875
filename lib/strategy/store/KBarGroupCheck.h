#pragma once
// Whether a bar group can be used: its blob uncompresses and reads whole (the group and each of
// its bars: every byte through a field of the record or a newer writer's field, see
// requireReadWhole), and its bars come in strictly increasing timeStop. A group that fails one of
// these yields an empty, a short or a wrong history once stored, so the store refuses it and
// every read of a stored group (history, day and range bars, the VWAP profile, the listing's
// check) reads it through here.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "records/algo/KBar.h"
#include "records/algo/KBarGroup.h"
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
    // Who writes the line of a blob that does not uncompress: KBarProxy::binToBarGroupBin, through
    // which the day, range and profile reads uncompress, or the caller alone (the history read,
    // which words it its own way).
    enum class UncompressLine { binToBarGroup, callerOnly };
    // Reads the group of a stored blob into `group`, uncompressing it once. Empty when the blob
    // holds a sound group; otherwise what is wrong with it, for a log line, and `group` is not to
    // be used. `code` says which: ENO_DATA_UNCOMPRESS_FAIL for a blob that does not uncompress
    // (its readers add a line of their own), ENO_DATA_RD_EXCEPTION for one that does not decode
    // or read whole, ENO_KBAR_DATA_UNVALID for bars out of order, else ENO_SUCC.
    static std::string readGroup(const std::string& blob, algo::KBarGroup& group, int& code,
                                 UncompressLine line = UncompressLine::binToBarGroup);
    // Empty when the bars come in strictly increasing timeStop; otherwise the first two that do not.
    static std::string orderFault(const std::vector<algo::KBar>& bars);

private:
    // Decoded texts larger than this are not kept for the next check.
    static constexpr std::size_t kKeptBytes = 4 * 1024 * 1024;

    static std::string decodedFault(const std::string& blob, std::string& text, algo::KBarGroupBin& groupBin,
                                    algo::KBar& bar, int& code);
    static std::string orderFaultText(std::size_t index, int64_t previous, int64_t timeStop);
    static std::string uncompressFault(const std::string& blob);
    static std::string decodeFault(const std::exception& error);
};

}  // namespace ryn
