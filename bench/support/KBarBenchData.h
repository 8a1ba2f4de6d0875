/*
 * Builds the fixture data for the K-bar store benchmarks. It registers a 2019 calendar of every
 * Monday-to-Friday date, with no holidays removed, with the market session manager. It also makes
 * reference data for the same "CS" market and a day of synthetic minute bars for one symbol. Those
 * bars are packed into one group blob and saved through the SQLite store proxy.
 */
#pragma once
// Data of the K-bar store benchmarks: a trading calendar of one stock market ("CS", weekdays of
// 2019 trade, open until 16:00) and a day of 240 one-minute bars of a symbol as a group blob.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/DateUtil.h"
#include "records/algo/KBar.h"
#include "records/algo/KBarList.h"
#include "records/algo/MarketOpenSession.h"
#include "records/algo/RefData.h"
#include "records/algo/TradingDay.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "support/KBarBlobs.h"

namespace kolvex3bench {

// 120 morning and 120 afternoon minutes; minuteBarsOfDay switches session at index 120.
constexpr int32_t kBarsPerDay = 240;

inline std::vector<int32_t> tradingDaysOf2019() {
    std::vector<int32_t> days;
    // Stepping with nextDate skips impossible integers such as 20190132, while the plain integer
    // bound still ends the year.
    for (int32_t date = 20190101; date <= 20191231; date = ryn::DateUtil::nextDate(date)) {
        const int32_t weekday = ryn::DateUtil::getWeekday(std::to_string(date));
        // Weekday values 0 and 6 are the weekend days and are left out.
        if (weekday != 0 && weekday != 6) days.push_back(date);
    }
    return days;
}

inline void loadStockCalendar() {
    algo::MarketOpenSession session;
    session.marketName = "CS";
    session.exchange = "SSE";
    // The session fields are seconds after midnight: 34200 is 09:30 and 57600 is 16:00.
    session.openDateInfo.startSecond = 0;
    session.openDateInfo.endSecond = 86400;
    session.openDateInfo.openSecond = 34200;
    session.openDateInfo.closeSecond = 57600;
    std::vector<algo::TradingDay> days;
    for (const int32_t date : tradingDaysOf2019()) {
        algo::TradingDay day;
        day.tradeMarket = "CS";
        day.date = std::to_string(date);
        day.tradeFlag = 1;
        days.push_back(day);
    }
    ryn::MarketSessionManager::getInstance()->setData({session}, days);
}

inline algo::RefData stockRefData(const std::string& symbol) {
    algo::RefData refData;
    refData.symbol = symbol;
    refData.marketName = "CS";
    refData.exchange = "SSE";
    refData.tradeMarket = "CS";
    return refData;
}

// 15:00 local time of the date, in milliseconds.
inline int64_t closeOfDayMs(int32_t date) {
    // 15 h is 54,000,000 ms; the LL suffix keeps the product 64-bit.
    return ryn::DateUtil::dateStrToMs(std::to_string(date)) + 15 * 3600 * 1000LL;
}

// 09:31-11:30 and 13:01-15:00, one bar a minute.
inline std::vector<algo::KBar> minuteBarsOfDay(const std::string& symbol, int32_t date) {
    const int64_t midnight = ryn::DateUtil::dateStrToMs(std::to_string(date));
    std::vector<algo::KBar> bars;
    for (int32_t i = 0; i < kBarsPerDay; ++i) {
        // i=0 gives 571 (09:31), i=119 gives 690 (11:30), i=120 gives 781 (13:01), i=239 gives 900
        // (15:00).
        const int64_t minuteOfDay = i < 120 ? 9 * 60 + 31 + i : 13 * 60 + 1 + (i - 120);
        algo::KBar bar;
        bar.symbol = symbol;
        bar.tradeDate = date;
        bar.timeStop = midnight + minuteOfDay * 60000;
        bar.timeSpan = 60;
        // The open rises by 0.01 per bar, so no two bars of the day are alike.
        bar.open = 10.0 + i * 0.01;
        bar.high = bar.open + 0.05;
        bar.low = bar.open - 0.05;
        bar.close = bar.open + 0.02;
        bar.volume = 1000 + i;
        bar.turnover = bar.volume * bar.close;
        bar.totalVolume = 100000 + i * 1000;
        bar.totalTurnover = bar.totalVolume * 10.0;
        bar.preClose = 9.95;
        bars.push_back(bar);
    }
    return bars;
}

inline std::string minuteGroupBlob(const std::string& symbol, int32_t date) {
    return kbar_blobs::groupBlob(symbol, 60, minuteBarsOfDay(symbol, date));
}

// Saves the symbol's minute bars of the day into the store, as the bar host's reply would.
inline void saveMinuteDay(ryn::KBarSqliteProxy& store, const std::string& symbol, int32_t date) {
    algo::KBarList list;
    list.binType = 3;
    // binBufKey and binBuf are parallel: the blob at index 0 belongs to this symbol.
    list.binBufKey.push_back(symbol);
    list.binBuf.push_back(minuteGroupBlob(symbol, date));
    // A nonzero result throws, so a benchmark stops rather than timing a save that failed.
    if (store.saveBarList(date, 2, 1, list, false) != 0) throw std::runtime_error("save failed");
}

}  // namespace kolvex3bench
