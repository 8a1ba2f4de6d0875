#pragma once
// The process-wide trading calendar: each trade market's trading days, each market session's day
// schedules (open-date information with its time slots) and night-close dates, and the market
// open and close seconds. Filled as a whole by setData from the base data; answers whether a date
// is a trading day, walks the trading days (next, previous, ranges, period picks), finds the
// session a moment falls in and turns a trade date's schedule into absolute bar stop times.
//
// Dates are yyyymmdd (eight-digit text or int32); time stamps are milliseconds since 1970;
// schedule times are seconds from midnight of the trade date, negative for the evening before
// (night sessions); days and seconds of day are local time.
//
// Concurrency: one mutex guards every member. setData builds its maps outside the lock and only
// swaps them in under it, so a reader sees the old calendar or the new one, never a mix. Each
// read holds the mutex for that one lookup and copies what it returns; operations made of several
// lookups are not atomic against a concurrent setData. No other lock is taken while the mutex is
// held. The ex-rights store (ExFactorUtil) may be locked before this calendar, never after it.
//
// Created on first use and never destroyed: the back-test preparation thread and the data clients
// may still read it while the process exits.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/DateUtil.h"
#include "records/algo/MarketOpenSession.h"
#include "records/algo/OpenDateInfo.h"
#include "records/algo/RefData.h"
#include "records/algo/TimeSlot.h"
#include "records/algo/TradingDay.h"
#include "refdata/MarketSession.h"
#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_Singleton.h"

namespace ryn {

class MarketSessionManager
    : public sdkzif::TC_Singleton<MarketSessionManager, sdkzif::CreateUsingNew,
                                  sdkzif::NeverDestroyLifetime> {
public:
    // ---- The store and its direct lookups ----

    // Replaces the whole calendar with the given sessions and trading days (only days whose
    // tradeFlag is 1 count as trading days).
    void setData(const std::vector<algo::MarketOpenSession>& sessions,
                 const std::vector<algo::TradingDay>& tradingDays);

    bool isTradingDay(const std::string& date, const std::string& market);
    bool isTradingDay(int32_t date, const std::string& market);

    // The market's earliest open / latest close second over its sessions; 0 with an ERROR line
    // for an unknown market.
    int64_t getMarketOpenTimeSec(const std::string& market);
    int64_t getMarketCloseTimeSec(const std::string& market);
    // Over several markets: the smallest open / largest close, where a running value of 0 counts
    // as no value yet.
    static int32_t getMarketOpenTimeSec(const std::vector<std::string>& markets);
    static int32_t getMarketCloseTimeSec(const std::vector<std::string>& markets);

    // The date itself when it is a trading day, else the trading day before it (0 when none).
    static int32_t getLastTradingDay(const std::string& market, int32_t date);

    // The trade date a moment belongs to: its calendar date when that is a trading day and the
    // moment is before the market's close, else the next trading day (0 when none).
    int32_t getTradeDateByTime(int64_t timeMs, const std::string& market);

    // marketName + "-" + exchange, with "-" + item when asked: the symbol, or for "CF" the
    // product key productName + ".CF".
    static std::string getSessionKey(const algo::RefData& refData, bool withItem);

    // True when the date is among the night-close dates of the record's session (key without
    // item): the night session on the evening before that date is not held.
    bool isNightCloseDate(const algo::RefData& refData, const std::string& date);
    static bool isWeekend(const std::string& date);
    // Whether the night session on the evening of `date` is cancelled: the night-close test of
    // the next calendar day that is not a weekend.
    bool isNightSessionClosed(const algo::RefData& refData, const std::string& date);
    // True when a session of the record's market and exchange (whole exchange, or an item that
    // begins with its productName) lists `flag` among its flags.
    bool hasSessionFlag(const algo::RefData& refData, int32_t flag);

    // ---- Trading-day navigation and periods ----
    // The walks append to their output vectors. Next/previous walks return 0, or ENO_FAIL with an
    // ERROR line for an unknown market or a date after the last known day.

    // Up to `count` entries in `out` (entries already there count) of the trading days after
    // `date`, ascending.
    int getNextTradingDay(const std::string& market, const std::string& date, int32_t count,
                          std::vector<std::string>& out);
    // The first trading day after `date`; 0 when there is none or the walk failed.
    int32_t getNextTradingDay(const std::string& market, int32_t date);
    // The trading days before `date`, inserted in ascending order in front of what `out` holds,
    // until it holds `count` entries. A date text "0" logs and yields nothing.
    int getPrevTradingDay(const std::string& market, const std::string& date, int32_t count,
                          std::vector<std::string>& out);
    // The last trading day before `date`; 0 when there is none or the walk failed.
    int32_t getPrevTradingDay(const std::string& market, int32_t date);
    int getPrevTradingDay(const std::string& market, int32_t date, int32_t count, std::vector<int32_t>& out);

    // The trading days d with begin <= d <= end, ascending; returns 0. Throws StrategyException
    // for an end before the begin, an unknown or empty market (code ENO_MARETSESIION_UNVALID) and
    // an end after the last known trading day (no code).
    int getTradingDay(const std::string& market, const std::string& begin, const std::string& end,
                      std::vector<std::string>& out);
    int getTradingDay(const std::string& market, int32_t begin, int32_t end, std::vector<int32_t>& out);
    // The union of the markets' ranges, ascending, each day once.
    static int getTradingDayOfMarkets(const std::vector<std::string>& markets, int32_t begin, int32_t end,
                                      std::vector<int32_t>& out);

    // Period picks: the index-th trading day (1 first, -1 last, ...) of every week ("W"), month
    // ("M"), quarter ("Q"), half year ("S") or year ("Y") touching [begin, end], kept when within
    // it; "D" with index 1 is the plain range. Any other period picks nothing. Returns 0; the
    // range exceptions pass through (the range is widened by a week or to whole years first).
    int getTradeDates(const std::string& market, int32_t begin, int32_t end, const MatchPeriod& period,
                      std::vector<int32_t>& out);
    // The last `count` picks of the period up to `date`, looking back count x (7, 31, 93, 183 or
    // 365) calendar days; "D" takes the previous `count` trading days. ENO_PARAM_UNVALID for a
    // letter outside the table or a date before 19700101.
    int getPrevTradeDates(const std::string& market, int32_t date, uint32_t count, const MatchPeriod& period,
                          std::vector<int32_t>& out);

    // ---- Market sessions ----
    // Failures throw StrategyException with code ENO_MARETSESIION_UNVALID.

    // The record's day schedule on `date`: the session found under the key with item, else under
    // the key without item; that date's own schedule when the session has one, else its default.
    void getOpenDateInfo(algo::OpenDateInfo& out, const algo::RefData& refData, const std::string& date);
    // The session the moment falls in.
    void getMarketSession(MarketSession& out, int64_t timeMs, const algo::RefData& refData);
    // The session after `current`.
    void getNextMarketSession(MarketSession& out, const MarketSession& current);
    // The first trading day of the record's tradeMarket after / before `date`. Beyond the
    // calendar's ends they throw the range exception instead of searching forever.
    std::string nextTradingDayAfter(const algo::RefData& refData, const std::string& date);
    std::string prevTradingDayBefore(const algo::RefData& refData, const std::string& date);

    // ---- Absolute day schedules and bar time stops ----

    // The schedule of the trade date that the moment belongs to (the first with a trading trade
    // date from the moment's session on), in absolute milliseconds, with only its breaks as time
    // slots. A trade day that starts the evening before reaches back over the non-trading days
    // before it (its open and first break move back by them).
    void getAbsoluteOpenDateInfo(algo::OpenDateInfo& out, int64_t timeMs, const algo::RefData& refData);
    // Cuts an absolute schedule into bars of `spanSeconds` of trading time; each slot carries the
    // bar's start, end (exclusive) and, in value4, its stop time. A span of 86400 or more gives
    // the day bar; a span of 0 or less, or an open not before the close, gives none.
    static std::vector<algo::TimeSlot> splitBarSlots(const algo::OpenDateInfo& absoluteInfo,
                                                     int32_t spanSeconds);
    // The stop times (ms) of the bars of `spanSeconds` of a trade date; empty for a date that is
    // not a trading day of the record's tradeMarket.
    std::vector<int64_t> getBarTimeStops(int32_t date, const algo::RefData& refData, int32_t spanSeconds);
    // The absolute close (ms) of the trade day current at `nowMs`.
    int64_t getTradeDayCloseTime(int64_t nowMs, const algo::RefData& refData);

private:
    friend class sdkzif::CreateUsingNew<MarketSessionManager>;
    MarketSessionManager() = default;
    ~MarketSessionManager() override;

    // What a locked look-up of a market's stored trading days found.
    enum class DayLookup { FOUND, UNKNOWN_MARKET, NOT_FOUND };

    using TradingDayMap = std::map<std::string, algo::TradingDay>;
    using SessionSchedules = std::pair<algo::OpenDateInfo, std::map<std::string, algo::OpenDateInfo>>;

    // The first stored trading day after / last before `date` (FOUND), or why there is none.
    DayLookup findTradingDayAfter(const std::string& market, const std::string& date, std::string& day);
    DayLookup findTradingDayBefore(const std::string& market, const std::string& date, std::string& day);
    // The first and last stored trading days of the market.
    DayLookup findCalendarEnds(const std::string& market, std::string& first, std::string& last);
    // Throws the range exception for a walk that left the market's calendar.
    [[noreturn]] void throwOutsideCalendar(const std::string& market, bool pastTheEnd);
    // Throws when `date` lies after the market's last known trading day (or the market is unknown).
    void checkWithinCalendar(const std::string& market, const std::string& date);
    // Calendar days between the trade date and the trading day before it, less one (0 when the
    // calendar knows no earlier trading day).
    int64_t countNonTradingDaysBefore(const std::string& market, const std::string& tradeDate);

    std::mutex mutex_;  // guards every member below
    std::unordered_map<std::string, int64_t> _marketOpenTimeSec;
    std::unordered_map<std::string, int64_t> _marketCloseTimeSec;
    std::unordered_map<std::string, SessionSchedules> _sessionOpenDateInfos;
    std::unordered_map<std::string, std::unordered_set<int32_t>> _sessionNightCloseDates;
    std::vector<algo::MarketOpenSession> _marketSessions;
    std::vector<algo::TradingDay> _tradingDays;
    std::unordered_map<std::string, TradingDayMap> _marketTradingDays;
};

}  // namespace ryn
