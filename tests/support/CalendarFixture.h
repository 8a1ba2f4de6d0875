#pragma once
// A small trading calendar for the reference-data and calendar tests (run with TZ=CST-8):
//
// - "CS" (stocks, exchange "SSE"): weekdays from 2018-12-01 to 2020-01-31 except the holidays
//   2019-01-01, 2019-02-04..08, 2019-12-31 and 2020-01-01. Day schedule 09:30-11:30 and 13:00-15:00
//   with breaks covering the rest of the day (so every second of a day lies in some slot); the
//   session lists flag 1 (suspensions kept as date flags) and a short day on 2019-01-10.
// - "CF" (futures, exchange "SHFE", product RB): the same weekdays and holidays except that
//   2019-12-31 trades. Night schedule: [-10800, 9000) trading (21:00-02:30 the evening before),
//   [9000, 32400) break, [32400, 54000) trading, [54000, 75600) break; no night session before
//   Monday 2019-03-11.
// - "CF" exchange "CFFEX" item "IF.CF": a day schedule filed under the item key only.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/DateUtil.h"
#include "records/algo/MarketOpenSession.h"
#include "records/algo/OpenDateInfo.h"
#include "records/algo/RefData.h"
#include "records/algo/TimeSlot.h"
#include "records/algo/TradingDay.h"
#include "refdata/MarketSessionManager.h"

namespace calendar_fixture {

const int32_t kFirstDay = 20181201;
const int32_t kLastDay = 20200131;
const int32_t kNightCloseMonday = 20190311;
const int32_t kShortDay = 20190110;

inline algo::TimeSlot slot(int64_t start, int64_t end, bool trading) {
    algo::TimeSlot timeSlot;
    timeSlot.startSecond = start;
    timeSlot.closeSecond = end;
    timeSlot.isTrading = trading;
    return timeSlot;
}

inline algo::OpenDateInfo schedule(int64_t dayBegin, int64_t dayEnd, int64_t open, int64_t close,
                                   const std::vector<algo::TimeSlot>& slots) {
    algo::OpenDateInfo info;
    info.startSecond = dayBegin;
    info.endSecond = dayEnd;
    info.openSecond = open;
    info.closeSecond = close;
    info.timeSlots = slots;
    return info;
}

// 09:30-11:30 and 13:00-15:00.
inline algo::OpenDateInfo dayMarketSchedule() {
    return schedule(0, 86400, 34200, 54000,
                    {slot(0, 34200, false), slot(34200, 41400, true), slot(41400, 46800, false),
                     slot(46800, 54000, true), slot(54000, 86400, false)});
}

// 09:30-11:30 only.
inline algo::OpenDateInfo shortDaySchedule() {
    return schedule(0, 86400, 34200, 41400,
                    {slot(0, 34200, false), slot(34200, 41400, true), slot(41400, 86400, false)});
}

// 21:00-02:30 the evening before, 09:00-15:00.
inline algo::OpenDateInfo nightMarketSchedule() {
    return schedule(-10800, 54000, -10800, 54000,
                    {slot(-10800, 9000, true), slot(9000, 32400, false), slot(32400, 54000, true),
                     slot(54000, 75600, false)});
}

// Every calendar day of [first, last]: weekdays not among the holidays with flag 1, others 0.
inline std::vector<algo::TradingDay> calendarDays(const std::string& market, int32_t first, int32_t last,
                                                  const std::set<int32_t>& holidays) {
    std::vector<algo::TradingDay> days;
    for (int32_t date = first; date <= last; date = ryn::DateUtil::nextDate(date)) {
        const int32_t weekday = ryn::DateUtil::getWeekday(std::to_string(date));
        algo::TradingDay day;
        day.tradeMarket = market;
        day.date = std::to_string(date);
        day.tradeFlag = (weekday == 0 || weekday == 6 || holidays.count(date) != 0) ? 0 : 1;
        days.push_back(day);
    }
    return days;
}

inline std::set<int32_t> stockHolidays() {
    return {20190101, 20190204, 20190205, 20190206, 20190207, 20190208, 20191231, 20200101};
}

inline std::set<int32_t> futuresHolidays() {
    return {20190101, 20190204, 20190205, 20190206, 20190207, 20190208, 20200101};
}

inline std::vector<algo::MarketOpenSession> sessions() {
    algo::MarketOpenSession stocks;
    stocks.marketName = "CS";
    stocks.exchange = "SSE";
    stocks.openDateInfo = dayMarketSchedule();
    stocks.dateOpenInfos[std::to_string(kShortDay)] = shortDaySchedule();
    stocks.list6 = {1};

    algo::MarketOpenSession futures;
    futures.marketName = "CF";
    futures.exchange = "SHFE";
    futures.openDateInfo = nightMarketSchedule();
    futures.specialDates = {kNightCloseMonday};

    algo::MarketOpenSession indexFutures;
    indexFutures.marketName = "CF";
    indexFutures.exchange = "CFFEX";
    indexFutures.symbols = {"IF.CF"};
    indexFutures.openDateInfo = dayMarketSchedule();
    return {stocks, futures, indexFutures};
}

inline std::vector<algo::TradingDay> tradingDays() {
    std::vector<algo::TradingDay> days = calendarDays("CS", kFirstDay, kLastDay, stockHolidays());
    const std::vector<algo::TradingDay> futures = calendarDays("CF", kFirstDay, kLastDay, futuresHolidays());
    days.insert(days.end(), futures.begin(), futures.end());
    return days;
}

inline void loadCalendar() { ryn::MarketSessionManager::getInstance()->setData(sessions(), tradingDays()); }

inline algo::RefData refData(const std::string& symbol, const std::string& marketName, const std::string& exchange,
                             const std::string& productName = "") {
    algo::RefData record;
    record.symbol = symbol;
    record.marketName = marketName;
    record.exchange = exchange;
    record.tradeMarket = marketName;
    record.productName = productName;
    return record;
}

inline algo::RefData stock() { return refData("600000.CS", "CS", "SSE"); }
inline algo::RefData rebarFuture() { return refData("rb1905.CF", "CF", "SHFE", "RB"); }
inline algo::RefData indexFuture() { return refData("IF1901.CF", "CF", "CFFEX", "IF"); }

// Local milliseconds of a date and time of day.
inline int64_t localMs(int32_t date, int64_t hours, int64_t minutes, int64_t seconds = 0) {
    return ryn::DateUtil::dateStrToMs(std::to_string(date)) + ((hours * 60 + minutes) * 60 + seconds) * 1000;
}

}  // namespace calendar_fixture
