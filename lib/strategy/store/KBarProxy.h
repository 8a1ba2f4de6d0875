#pragma once
// The K-bar store's interface. The bars of one symbol, span and trade date travel (bar-host
// replies of bin type 3) and rest (the store's rows) as one blob: an LZ4 block of the encoded
// algo::KBarGroupBin, whose entries hold each bar encoded on its own behind its time stamp, so
// that a bar keeps its price encoding through the cache. The conversions between a bar group and
// its blob are static members here; they are pure and may run on any thread at once.
#include <string>

#include "records/algo/KBar.h"
#include "records/algo/KBarGroup.h"
#include "records/algo/KBarGroupBin.h"
#include "records/algo/TimeStampKBar.h"

namespace ryn {

class KBarProxy {
public:
    // Encodes the group bin and compresses it into `out`; false (out untouched) with an ERROR
    // line when the compression fails.
    static bool transToBin(const algo::KBarGroupBin& groupBin, std::string& out);

    // Uncompresses the blob and decodes it into `out`; false (out untouched) with an ERROR line
    // when the blob does not uncompress. A blob that uncompresses but does not decode raises the
    // codec's decode exception.
    static bool binToBarGroupBin(const std::string& bin, algo::KBarGroupBin& out);

    // binToBarGroupBin, then toBarGroup into `out`.
    static bool binToBarGroup(const std::string& bin, algo::KBarGroup& out);

    // Between a group and its stored form; the group's precision byte is not carried over.
    static algo::KBarGroupBin toBarGroupBin(const algo::KBarGroup& group);
    // A bar whose encoding does not decode raises the codec's decode exception.
    static algo::KBarGroup toBarGroup(const algo::KBarGroupBin& groupBin);

    // One bar and its stored entry: the entry's time stamp is the bar's timeStop; the bar comes
    // back from its own encoding alone (an empty encoding gives a default bar).
    static algo::TimeStampKBar toTimeStampKBar(const algo::KBar& bar);
    static algo::KBar toKBar(const algo::TimeStampKBar& entry);
};

}  // namespace ryn
