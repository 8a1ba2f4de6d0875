#include "strategy/store/KBarGroupCheck.h"

#include "codec/TteException.h"
#include "common/ENO.h"
#include "records/algo/KBarGroupBin.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/CompressUtil.h"
#include "strategy/store/KBarProxy.h"

namespace ryn {

namespace {

// The tag of a group's bar list, which its writer leaves out when the group has no bars.
constexpr uint8_t kBarListTag = 2;

// Whether the group's text holds a bar list: a search past the symbol and the span.
bool holdsBarList(const std::string& text) {
    sdkzif::TteReader reader(text.data(), text.size());
    sdkzif::TteHead head;
    return reader.searchField(kBarListTag, head);
}

}  // namespace

std::string KBarGroupCheck::blobFault(const std::string& blob) {
    int code = ENO_SUCC;
    return blobFault(blob, code);
}

std::string KBarGroupCheck::blobFault(const std::string& blob, int& code) {
    // A store checks a trade date's groups by the thousand: the text, the group and the bar are
    // kept per thread and decoded into again, so that their storage is not allocated anew each time.
    thread_local std::string text;
    thread_local algo::KBarGroupBin groupBin;
    thread_local algo::KBar bar;
    std::string fault = decodedFault(blob, text, groupBin, bar, code);
    if (text.capacity() > kKeptBytes) {
        std::string().swap(text);
        groupBin = algo::KBarGroupBin();
    }
    return fault;
}

std::string KBarGroupCheck::decodedFault(const std::string& blob, std::string& text, algo::KBarGroupBin& groupBin,
                                         algo::KBar& bar, int& code) {
    code = ENO_DATA_UNCOMPRESS_FAIL;
    if (!CompressUtil::lz4Uncompress(blob.data(), blob.size(), text)) return uncompressFault(blob);
    try {
        // A group without a list leaves the list as it was: the last group's bars must not be
        // checked in its place. A group with one reads its bars over the kept ones, reusing
        // their storage, so the list is emptied only when there is none.
        if (!holdsBarList(text)) groupBin.data.clear();
        binToObjWhole(text, groupBin);
        int64_t previous = 0;
        for (std::size_t index = 0; index < groupBin.data.size(); ++index) {
            // An empty encoding stands for a default bar, as the group's reader makes it.
            bar.resetDefault();
            binToObjWhole(groupBin.data[index].binData, bar);
            if (index > 0 && bar.timeStop <= previous) {
                code = ENO_KBAR_DATA_UNVALID;
                return orderFaultText(index, previous, bar.timeStop);
            }
            previous = bar.timeStop;
        }
    } catch (const sdkzif::TteException& error) {
        return decodeFault(error);
    }
    code = ENO_SUCC;
    return std::string();
}

std::string KBarGroupCheck::readGroup(const std::string& blob, algo::KBarGroup& group, int& code,
                                      UncompressLine line) {
    code = ENO_DATA_UNCOMPRESS_FAIL;
    try {
        algo::KBarGroupBin groupBin;
        const bool uncompressed = line == UncompressLine::binToBarGroup ? KBarProxy::binToBarGroupBin(blob, groupBin)
                                                                         : KBarProxy::uncompressGroupBin(blob, groupBin);
        if (!uncompressed) return uncompressFault(blob);
        group = KBarProxy::toBarGroup(groupBin);  // each bar read whole
    } catch (const sdkzif::TteException& error) {
        code = ENO_DATA_RD_EXCEPTION;
        return decodeFault(error);
    }
    std::string fault = orderFault(group.bars);
    code = fault.empty() ? ENO_SUCC : ENO_KBAR_DATA_UNVALID;
    return fault;
}

std::string KBarGroupCheck::orderFault(const std::vector<algo::KBar>& bars) {
    for (std::size_t index = 1; index < bars.size(); ++index) {
        if (bars[index].timeStop <= bars[index - 1].timeStop) {
            return orderFaultText(index, bars[index - 1].timeStop, bars[index].timeStop);
        }
    }
    return std::string();
}

std::string KBarGroupCheck::uncompressFault(const std::string& blob) {
    return "does not uncompress|size=" + std::to_string(blob.size());
}

std::string KBarGroupCheck::decodeFault(const std::exception& error) {
    return std::string("does not decode|error=") + error.what();
}

std::string KBarGroupCheck::orderFaultText(std::size_t index, int64_t previous, int64_t timeStop) {
    return "bars not in increasing timeStop|index=" + std::to_string(index) + "|previous=" + std::to_string(previous) +
           "|timeStop=" + std::to_string(timeStop);
}

}  // namespace ryn
