// The market calendar store: its rebuild, session keys, trading-day tests, open and close seconds,
// trade date by time, night-close dates and session flags (TZ=CST-8).
#include "refdata/MarketSessionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "support/CalendarFixture.h"
#include "support/ChinaTimeZone.h"

namespace {

using calendar_fixture::localMs;
using calendar_fixture::schedule;
using ryn::MarketSessionManager;

MarketSessionManager* calendar() { return MarketSessionManager::getInstance(); }

// Builds a session whose default schedule carries only an open and a close second;
// getMarketOpenTimeSec, getMarketCloseTimeSec and info.closeSecond later read these values back.
algo::MarketOpenSession session(const std::string& market, const std::string& exchange, int64_t open,
                                int64_t close, const std::vector<std::string>& symbols = {}) {
    algo::MarketOpenSession result;
    result.marketName = market;
    result.exchange = exchange;
    result.symbols = symbols;
    result.openDateInfo = schedule(0, 0, open, close, {});
    return result;
}

// Reloads the calendar before each test because the rebuild tests replace it through setData.
class MarketCalendarStore : public ::testing::Test {
protected:
    void SetUp() override { calendar_fixture::loadCalendar(); }
};

// Only an exact YYYYMMDD text or integer matches, so "2019-01-02" is not found. Days are kept per
// market: 20191231 trades for "CF" but not for "CS", and an unknown market has no trading days.
TEST_F(MarketCalendarStore, TradingDaysAreTheFlaggedDaysByTextOrInt) {
    EXPECT_TRUE(calendar()->isTradingDay("20190102", "CS"));
    EXPECT_TRUE(calendar()->isTradingDay(20190102, "CS"));
    EXPECT_FALSE(calendar()->isTradingDay("2019-01-02", "CS"));
    EXPECT_FALSE(calendar()->isTradingDay(20190101, "CS"));  // holiday, stored with flag 0
    EXPECT_FALSE(calendar()->isTradingDay(20190105, "CS"));  // Saturday
    EXPECT_FALSE(calendar()->isTradingDay(20191231, "CS"));
    EXPECT_TRUE(calendar()->isTradingDay(20191231, "CF"));
    EXPECT_FALSE(calendar()->isTradingDay(20190102, "HK"));
}

// isWeekend is static and needs no calendar. Text that does not parse as a date gives false.
TEST_F(MarketCalendarStore, WeekendsBySaturdayAndSunday) {
    EXPECT_TRUE(MarketSessionManager::isWeekend("20190105"));
    EXPECT_TRUE(MarketSessionManager::isWeekend("20190106"));
    EXPECT_FALSE(MarketSessionManager::isWeekend("20190107"));
    EXPECT_FALSE(MarketSessionManager::isWeekend("not a date"));
}

// The day list is empty, so only the sessions matter. For CF the opens are 34200 and -10800, so
// the smallest is -10800, and the closes are 54000 and 9000, so the largest is 54000. For CS the
// open of 0 is skipped, leaving 34200. A market with no session gives 0 for both.
TEST(MarketCalendarRebuild, OpenIsTheSmallestNonZeroAndCloseTheLargest) {
    calendar()->setData({session("CF", "SHFE", 34200, 54000), session("CF", "DCE", -10800, 9000),
                         session("CS", "SSE", 0, 54000), session("CS", "SZSE", 34200, 53000)},
                        {});
    EXPECT_EQ(-10800, calendar()->getMarketOpenTimeSec("CF"));
    EXPECT_EQ(54000, calendar()->getMarketCloseTimeSec("CF"));
    EXPECT_EQ(34200, calendar()->getMarketOpenTimeSec("CS"));  // an open of 0 counts as no value
    EXPECT_EQ(0, calendar()->getMarketOpenTimeSec("HK"));
    EXPECT_EQ(0, calendar()->getMarketCloseTimeSec("HK"));

    // Over several markets the running value 0 is replaced by anything, and replaces nothing
    // smaller: an unknown market first is ignored, an unknown market last wins the open.
    EXPECT_EQ(34200, MarketSessionManager::getMarketOpenTimeSec(std::vector<std::string>{"HK", "CS"}));
    EXPECT_EQ(0, MarketSessionManager::getMarketOpenTimeSec(std::vector<std::string>{"CS", "HK"}));
    // Across markets the smaller open wins: CS gives 34200, then CF's -10800 replaces it.
    EXPECT_EQ(-10800, MarketSessionManager::getMarketOpenTimeSec(std::vector<std::string>{"CS", "CF"}));
    // The largest close, 54000, wins wherever in the list the unknown market sits.
    EXPECT_EQ(54000, MarketSessionManager::getMarketCloseTimeSec(std::vector<std::string>{"HK", "CF", "CS"}));
}

// A session that lists symbols is filed only under one item key per symbol, and a session that
// lists none is filed under the plain market-exchange key. So rebar (RB) and HC resolve, CU on the
// same exchange throws, and M on DCE resolves through the plain key.
TEST(MarketCalendarRebuild, SessionKeysWithAndWithoutItems) {
    algo::MarketOpenSession twoItems = session("CF", "SHFE", 32400, 54000, {"RB.CF", "HC.CF"});
    twoItems.specialDates = {20190311};
    algo::MarketOpenSession wholeExchange = session("CF", "DCE", 32400, 54000);
    wholeExchange.specialDates = {20190311};
    calendar()->setData({twoItems, wholeExchange}, {});

    algo::OpenDateInfo info;
    EXPECT_NO_THROW(calendar()->getOpenDateInfo(info, calendar_fixture::refData("rb1905.CF", "CF", "SHFE", "RB"), "20190102"));
    EXPECT_NO_THROW(calendar()->getOpenDateInfo(info, calendar_fixture::refData("hc1905.CF", "CF", "SHFE", "HC"), "20190102"));
    // No plain key for a session with items.
    EXPECT_THROW(calendar()->getOpenDateInfo(info, calendar_fixture::refData("cu1905.CF", "CF", "SHFE", "CU"), "20190102"),
                 ryn::StrategyException);
    EXPECT_NO_THROW(calendar()->getOpenDateInfo(info, calendar_fixture::refData("m1905.CF", "CF", "DCE", "M"), "20190102"));

    // Night-close dates are asked for under the plain key only.
    EXPECT_FALSE(calendar()->isNightCloseDate(calendar_fixture::refData("rb1905.CF", "CF", "SHFE", "RB"), "20190311"));
    EXPECT_TRUE(calendar()->isNightCloseDate(calendar_fixture::refData("m1905.CF", "CF", "DCE", "M"), "20190311"));
    EXPECT_FALSE(calendar()->isNightCloseDate(calendar_fixture::refData("m1905.CF", "CF", "DCE", "M"), "20190312"));
}

// Example keys: the rebar record gives "CF-SHFE" without its item and "CF-SHFE-RB.CF" with it,
// while the stock's item form ends in its own symbol.
TEST(MarketCalendarRebuild, KeysOfAReferenceRecord) {
    EXPECT_EQ("CF-SHFE", MarketSessionManager::getSessionKey(calendar_fixture::rebarFuture(), false));
    EXPECT_EQ("CF-SHFE-RB.CF", MarketSessionManager::getSessionKey(calendar_fixture::rebarFuture(), true));
    EXPECT_EQ("CS-SSE-600000.CS", MarketSessionManager::getSessionKey(calendar_fixture::stock(), true));
}

// Both sessions share the key "CS-SSE". For a date with its own schedule the first session's entry
// is kept (close 41400). The default schedule comes from the last session, so another date gets
// close 50000.
TEST(MarketCalendarRebuild, DateSchedulesKeepTheFirstAndDefaultsTheLast) {
    algo::MarketOpenSession first = session("CS", "SSE", 34200, 54000);
    first.dateOpenInfos["20190110"] = schedule(0, 0, 34200, 41400, {});
    algo::MarketOpenSession second = session("CS", "SSE", 36000, 50000);
    second.dateOpenInfos["20190110"] = schedule(0, 0, 36000, 39600, {});
    calendar()->setData({first, second}, {});

    algo::OpenDateInfo info;
    calendar()->getOpenDateInfo(info, calendar_fixture::stock(), "20190110");
    EXPECT_EQ(41400, info.closeSecond);
    calendar()->getOpenDateInfo(info, calendar_fixture::stock(), "20190111");
    EXPECT_EQ(50000, info.closeSecond);
}

// This suite has no SetUp, so the calendar is loaded here before being replaced. Afterwards CS has
// no trading days, no open second and no session flag; only the new HK data is left.
TEST(MarketCalendarRebuild, ANewCalendarReplacesTheOldOneWhole) {
    calendar_fixture::loadCalendar();
    calendar()->setData({session("HK", "HKEX", 34200, 57600)}, calendar_fixture::calendarDays("HK", 20190101, 20190131, {}));
    EXPECT_FALSE(calendar()->isTradingDay(20190102, "CS"));
    EXPECT_EQ(0, calendar()->getMarketOpenTimeSec("CS"));
    EXPECT_TRUE(calendar()->isTradingDay(20190102, "HK"));
    EXPECT_FALSE(calendar()->hasSessionFlag(calendar_fixture::stock(), 1));
}

// For CS, a time before the 15:00 close (54000 s) keeps its own date, and from 15:00 on it moves
// to the next trading day. A weekend or holiday moves forward to the next trading day. Past the
// calendar's end, or for an unknown market, the result is 0.
TEST_F(MarketCalendarStore, TradeDateByTimeMovesAfterTheCloseAndOffTradingDays) {
    struct Case {
        int64_t timeMs;
        int32_t tradeDate;
    };
    const Case cases[] = {
        {localMs(20190102, 10, 0), 20190102},
        {localMs(20190102, 14, 59, 59), 20190102},
        {localMs(20190102, 15, 0), 20190103},
        {localMs(20190102, 21, 30), 20190103},
        {localMs(20190105, 10, 0), 20190107},  // Saturday
        {localMs(20190101, 10, 0), 20190102},  // holiday
        {localMs(20200131, 16, 0), 0},         // after the calendar's last day
    };
    for (const Case& c : cases) EXPECT_EQ(c.tradeDate, calendar()->getTradeDateByTime(c.timeMs, "CS")) << c.timeMs;
    EXPECT_EQ(0, calendar()->getTradeDateByTime(localMs(20190102, 10, 0), "HK"));
}

// getLastTradingDay returns the date itself if it trades, otherwise the nearest earlier trading
// day: from 20190208, over the holiday week, it gives 20190201. It returns 0 before the calendar
// begins or for an unknown market.
TEST_F(MarketCalendarStore, LastTradingDayIsTheDateOrTheOneBefore) {
    EXPECT_EQ(20190104, MarketSessionManager::getLastTradingDay("CS", 20190104));
    EXPECT_EQ(20190104, MarketSessionManager::getLastTradingDay("CS", 20190106));
    EXPECT_EQ(20190201, MarketSessionManager::getLastTradingDay("CS", 20190208));
    EXPECT_EQ(0, MarketSessionManager::getLastTradingDay("CS", 20181201));
    EXPECT_EQ(0, MarketSessionManager::getLastTradingDay("HK", 20190104));
}

// Friday 2019-03-08 and Sunday 2019-03-10 are both followed by working day Monday 2019-03-11, the
// night-close date, so both report closed. The Monday itself and 2019-03-01 do not.
TEST_F(MarketCalendarStore, NightSessionClosedLooksAtTheNextWorkingDay) {
    const algo::RefData future = calendar_fixture::rebarFuture();
    EXPECT_TRUE(calendar()->isNightSessionClosed(future, "20190308"));   // Friday before the Monday
    EXPECT_TRUE(calendar()->isNightSessionClosed(future, "20190310"));   // Sunday
    EXPECT_FALSE(calendar()->isNightSessionClosed(future, "20190311"));
    EXPECT_FALSE(calendar()->isNightSessionClosed(future, "20190301"));
}

// The flag belongs to the market-exchange session: the SSE stock has flag 1 but not flag 2, while
// the SZSE stock and the rebar future have neither.
TEST_F(MarketCalendarStore, SessionFlagsMatchMarketExchangeAndProduct) {
    EXPECT_TRUE(calendar()->hasSessionFlag(calendar_fixture::stock(), 1));
    EXPECT_FALSE(calendar()->hasSessionFlag(calendar_fixture::stock(), 2));
    EXPECT_FALSE(calendar()->hasSessionFlag(calendar_fixture::rebarFuture(), 1));
    EXPECT_FALSE(calendar()->hasSessionFlag(calendar_fixture::refData("000001.CS", "CS", "SZSE"), 1));

    algo::MarketOpenSession flagged = session("CF", "CFFEX", 34200, 54000, {"IF.CF"});
    // Setting list6 to {1} on a session with item IF.CF gives flag 1 to the IF record only; IC on
    // the same exchange has no session and no flag.
    flagged.list6 = {1};
    calendar()->setData({flagged}, {});
    EXPECT_TRUE(calendar()->hasSessionFlag(calendar_fixture::indexFuture(), 1));
    EXPECT_FALSE(calendar()->hasSessionFlag(calendar_fixture::refData("IC1901.CF", "CF", "CFFEX", "IC"), 1));
}

}  // namespace
