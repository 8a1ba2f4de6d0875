#pragma once
// The K-bar store's virtual interface and the settings its owner writes. The bar-host client
// holds its store through this interface's only implementation, KBarSqliteProxy; the static
// conversions of bar groups and their blobs come with the base, KBarProxy.
//
// The base operations report "not supported" (9) or do nothing, so a store need only provide
// what it serves.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/algo/KBar.h"
#include "records/algo/KBarList.h"
#include "records/algo/RefData.h"
#include "strategy/store/KBarProxy.h"

namespace ryn {

class KBarStore : public KBarProxy {
public:
    static constexpr int32_t kDefaultMinTradeDate = 20050101;
    // Trade days a read cache keeps per key when its owner set nothing for the span.
    static constexpr int32_t kDefaultDailyCacheDays = 16;
    static constexpr int32_t kDefaultCacheDays = 2;

    KBarStore() = default;
    virtual ~KBarStore() = default;
    KBarStore(const KBarStore&) = delete;
    KBarStore& operator=(const KBarStore&) = delete;

    // Keeps the flag and sets the cache directory.
    virtual bool init(const std::string& cacheDir, bool historyOnlyFlag);
    virtual bool setCacheDir(const std::string& cacheDir) = 0;
    virtual int updateCurrentDayBar(const algo::KBar& bar, bool isFinal);
    virtual int saveBarList(int64_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list,
                            bool onlyToCache);
    virtual void clearPending(int32_t tradeDate);
    // Bars of the symbol up to the end time (ms), oldest first, at most `count`, appended to
    // out's data.
    virtual int loadReverse(const algo::RefData& refData, int32_t barType, int32_t interval, int64_t endTime,
                            uint32_t count, algo::KBarList& out);
    // The stored blobs of those symbols at that trade date (binBuf, binBufKey; binType 3).
    virtual int loadTradeDayBarSet(int32_t tradeDate, int32_t barType, int32_t interval,
                                   const std::vector<std::string>& symbols, algo::KBarList& out);
    // The symbols stored for that trade date and span.
    virtual int getSymbols(int64_t tradeDate, int32_t barType, int32_t interval, std::set<std::string>& out);

    // The read cache's retention for the span: its cacheDays entry, else 16 trade days for daily
    // bars and 2 for every other bar type.
    int getCacheDays(int32_t barType, int32_t interval) const;

    bool isHistoryOnly() const { return historyOnly; }

    // Written by the owner: the oldest trade date a history read walks back to, and the read
    // cache's retention (trade days) per span in seconds.
    int32_t minTradeDate = kDefaultMinTradeDate;
    std::map<int64_t, int32_t> cacheDays;

protected:
    // True: history reads never consult the current day's bars. Set by init only.
    bool historyOnly = false;
};

}  // namespace ryn
