// The conversions between bar groups and their blobs (static members of ryn::KBarProxy).
#include <utility>

#include "codec/TteWriter.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/CompressUtil.h"
#include "strategy/store/KBarProxy.h"
#include "strategy/store/ObjToBin.h"
#include "util/TC_Logger.h"

namespace ryn {

// Serializes the group through a TteWriter, then LZ4-compresses the writer's buffer into `out`. It
// returns false with an ERROR line, giving the buffer size and the group as JSON, when compression
// fails.
bool KBarProxy::transToBin(const algo::KBarGroupBin& groupBin, std::string& out) {
    sdkzif::TteWriter writer;
    groupBin.writeTo(writer);
    if (!CompressUtil::lz4Compress(writer.getBuffer(), writer.getLength(), out)) {
        KLOG_ERROR("lz4 compress file failed! size=" << writer.getLength()
                                                     << "|barGroupBin=" << groupBin.writeToJsonString());
        return false;
    }
    return true;
}

// Adds an ERROR line with the blob's size to a failed uncompressGroupBin.
bool KBarProxy::binToBarGroupBin(const std::string& bin, algo::KBarGroupBin& out) {
    if (uncompressGroupBin(bin, out)) return true;
    KLOG_ERROR("kbar proxy uncompree failed!|bin=" << bin.size());
    return false;
}

bool KBarProxy::uncompressGroupBin(const std::string& bin, algo::KBarGroupBin& out) {
    std::string text;
    // Returns false only when LZ4 cannot uncompress the blob. Once it can, the group is decoded
    // and the result is true.
    if (!CompressUtil::lz4Uncompress(bin.data(), bin.size(), text)) return false;
    // Read whole: a group read in part would hand on an empty or a short day as a sound one.
    binToObjWhole(text, out);
    return true;
}

// Runs the blob through the bin form, then decodes each entry into a KBar. `out` is left untouched
// when the blob does not uncompress.
bool KBarProxy::binToBarGroup(const std::string& bin, algo::KBarGroup& out) {
    algo::KBarGroupBin groupBin;
    if (!binToBarGroupBin(bin, groupBin)) return false;
    out = toBarGroup(groupBin);
    return true;
}

// Copies the symbol and span (into timsSpan) and encodes every bar in order, so toBarGroup gives
// back the same sequence.
algo::KBarGroupBin KBarProxy::toBarGroupBin(const algo::KBarGroup& group) {
    algo::KBarGroupBin groupBin;
    groupBin.symbol = group.symbol;
    groupBin.timsSpan = group.timeSpan;
    groupBin.data.reserve(group.bars.size());
    for (const algo::KBar& bar : group.bars) groupBin.data.push_back(toTimeStampKBar(bar));
    return groupBin;
}

algo::KBarGroup KBarProxy::toBarGroup(const algo::KBarGroupBin& groupBin) {
    algo::KBarGroup group;
    group.symbol = groupBin.symbol;
    group.timeSpan = groupBin.timsSpan;
    group.bars.reserve(groupBin.data.size());
    for (const algo::TimeStampKBar& entry : groupBin.data) group.bars.push_back(toKBar(entry));
    return group;
}

algo::TimeStampKBar KBarProxy::toTimeStampKBar(const algo::KBar& bar) {
    algo::TimeStampKBar entry;
    // Each entry is stamped with its bar's timeStop, next to the bar's objToBin encoding.
    entry.timeStamp = bar.timeStop;
    entry.binData = objToBin(bar);
    return entry;
}

algo::KBar KBarProxy::toKBar(const algo::TimeStampKBar& entry) {
    algo::KBar bar;
    // Only binData is decoded; the entry's timeStamp is not read back.
    binToObjWhole(entry.binData, bar);
    return bar;
}

}  // namespace ryn
