#pragma once
// The K-bar store's interface. The bar-host client and the engine hold their store through it;
// KBarSqliteProxy is its only implementation. The base operations report "not supported" (9) or
// do nothing, so a store need only provide what it serves.
//
// The bars of one symbol, span and trade date travel (bar-host replies of bin type 3) and rest
// (the store's rows) as one blob: an LZ4 block of the encoded algo::KBarGroupBin, whose entries
// hold each bar encoded on its own behind its time stamp, so that a bar keeps its price encoding
// through the cache. The conversions between a bar group and its blob are static members here;
// they are pure and may run on any thread at once.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/FirstDataDate.h"
#include "records/algo/KBar.h"
#include "records/algo/KBarGroup.h"
#include "records/algo/KBarGroupBin.h"
#include "records/algo/KBarList.h"
#include "records/algo/RefData.h"
#include "records/algo/TimeStampKBar.h"

namespace ryn {

class KBarProxy {
public:
    // Trade days a read cache keeps per key when its owner set nothing for the span.
    static constexpr int32_t kDefaultDailyCacheDays = 16;
    static constexpr int32_t kDefaultCacheDays = 2;

    KBarProxy() = default;
    virtual ~KBarProxy() = default;
    KBarProxy(const KBarProxy&) = delete;
    KBarProxy& operator=(const KBarProxy&) = delete;

    // ---- the store interface ----

    // Keeps the flag and sets the cache directory.
    virtual bool init(const std::string& cacheDir, bool historyOnlyFlag);
    virtual bool setCacheDir(const std::string& cacheDir) = 0;
    virtual int updateCurrentDayBar(const algo::KBar& bar, bool isFinal);
    virtual int saveBarList(int64_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list,
                            bool onlyToCache);
    virtual void clearPending(int32_t tradeDate);
    // Bars of the symbol up to the end time (ms), oldest first, at most `count`, appended to
    // out's data. A walk that ends at a stored group that does not read (11) sets
    // `unreadableDay` to that group's trade date (else 0).
    virtual int loadReverse(const algo::RefData& refData, int32_t barType, int32_t interval, int64_t endTime,
                            uint32_t count, algo::KBarList& out, int32_t& unreadableDay);
    // The same, for a caller that does not ask which day did not read.
    int loadReverse(const algo::RefData& refData, int32_t barType, int32_t interval, int64_t endTime, uint32_t count,
                    algo::KBarList& out) {
        int32_t unreadableDay = 0;
        return loadReverse(refData, barType, interval, endTime, count, out, unreadableDay);
    }
    // The stored blobs of those symbols at that trade date (binBuf, binBufKey; binType 3).
    virtual int loadTradeDayBarSet(int32_t tradeDate, int32_t barType, int32_t interval,
                                   const std::vector<std::string>& symbols, algo::KBarList& out);
    // The symbols stored for that trade date and span whose groups can be read.
    virtual int getSymbols(int64_t tradeDate, int32_t barType, int32_t interval, std::set<std::string>& out);
    // The symbols' bars of that trade date and span were asked for and could not be fetched or
    // stored (`code` says why). Until a save stores them or a sound reply answers for them, a
    // history read that reaches the day reports the code instead of passing over the day as one
    // without bars.
    virtual void noteUnfetched(int32_t tradeDate, int32_t barType, int32_t interval,
                               const std::vector<std::string>& symbols, int code);
    // A sound reply answered for the symbols' bars of that trade date and span: what it carried
    // is stored, and a symbol it carried no group for has no bars that day. Their day is no longer
    // unfetched.
    virtual void noteFetched(int32_t tradeDate, int32_t barType, int32_t interval,
                             const std::vector<std::string>& symbols);
    // The symbol's stored group of that trade date and span does not read (it was changed behind
    // the store's back: a disk fault, a copy cut short). It is never served: it counts as missing
    // from now on, here and, its span's mark gone, in the next listing of the file in any
    // process. The reader that met it asks for it again.
    virtual void dropUnreadable(int32_t tradeDate, int32_t barType, int32_t interval, const std::string& symbol);

    // The read cache's retention for the span: its cacheDays entry, else 16 trade days for daily
    // bars and 2 for every other bar type.
    int getCacheDays(int32_t barType, int32_t interval) const;

    bool isHistoryOnly() const { return historyOnly; }

    // ---- conversions between bar groups and their blobs ----

    // Encodes the group bin and compresses it into `out`; false (out untouched) with an ERROR
    // line when the compression fails.
    static bool transToBin(const algo::KBarGroupBin& groupBin, std::string& out);

    // Uncompresses the blob and decodes it into `out`; false (out untouched) with an ERROR line
    // when the blob does not uncompress. A blob that uncompresses but does not decode, or does
    // not read whole (requireReadWhole), raises the codec's decode exception.
    static bool binToBarGroupBin(const std::string& bin, algo::KBarGroupBin& out);

    // binToBarGroupBin without its ERROR line, for a reader that words that line its own way.
    static bool uncompressGroupBin(const std::string& bin, algo::KBarGroupBin& out);

    // binToBarGroupBin, then toBarGroup into `out`.
    static bool binToBarGroup(const std::string& bin, algo::KBarGroup& out);

    // Between a group and its stored form; the group's precision byte is not carried over.
    static algo::KBarGroupBin toBarGroupBin(const algo::KBarGroup& group);
    // A bar whose encoding does not decode or does not read whole raises the codec's decode
    // exception.
    static algo::KBarGroup toBarGroup(const algo::KBarGroupBin& groupBin);

    // One bar and its stored entry: the entry's time stamp is the bar's timeStop; the bar comes
    // back from its own encoding alone (an empty encoding gives a default bar).
    static algo::TimeStampKBar toTimeStampKBar(const algo::KBar& bar);
    static algo::KBar toKBar(const algo::TimeStampKBar& entry);

    // ---- settings written by the store's owner ----

    // The oldest trade date a history read walks back to, and the read cache's retention (trade
    // days) per span in seconds.
    int32_t minTradeDate = kFirstDataDate;
    std::map<int64_t, int32_t> cacheDays;

protected:
    // True: history reads never consult the current day's bars. Set by init only.
    bool historyOnly = false;
};

}  // namespace ryn
