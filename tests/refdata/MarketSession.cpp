// Market sessions of a night market (futures, 21:00-02:30 and 09:00-15:00) and a day market
// (stocks, 09:30-11:30 and 13:00-15:00) over the fixture calendar (TZ=CST-8).
#include "refdata/MarketSession.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ENO.h"
#include "common/StrategyException.h"
#include "refdata/MarketSessionManager.h"
#include "support/CalendarFixture.h"
#include "support/ChinaTimeZone.h"

namespace {

using calendar_fixture::localMs;
using ryn::MarketSession;
using ryn::MarketSessionManager;

// SetUp reloads the calendar before each test, because tests in this suite call setData on the
// process-wide manager and would otherwise leak into the next test.
class MarketSessions : public ::testing::Test {
protected:
    void SetUp() override { calendar_fixture::loadCalendar(); }
    MarketSessionManager* calendar() { return MarketSessionManager::getInstance(); }

    // getMarketSession fills an out parameter and throws StrategyException on failure, so this
    // helper either returns a filled session or propagates the exception.
    MarketSession sessionAt(int64_t timeMs, const algo::RefData& refData) {
        MarketSession session;
        calendar()->getMarketSession(session, timeMs, refData);
        return session;
    }
};

// startSecond counts from midnight of tradeDate. -10800 is 21:00 of the evening before, 9000 is
// 02:30 and 32400 is 09:00. A night session takes the next trading day as its trade date, so
// Saturday 01:00 belongs to Monday 20190107. Before the night-close Monday 2019-03-11, the Friday
// 22:00 session gets trade date 20190309, a day that is not a trade date, and is not trading.
// Sunday and holiday evenings are MST_CLOSE yet report isTrading true.
TEST_F(MarketSessions, NightMarketSessionsByMoment) {
    struct Case {
        const char* what;
        int64_t timeMs;
        ryn::MarketSessionType type;
        const char* tradeDate;
        bool isTradeDate;
        bool isTrading;
        int64_t startSecond;
    };
    const Case cases[] = {
        {"Tuesday 22:00", localMs(20190108, 22, 0), ryn::MST_OPEN, "20190109", true, true, -10800},
        {"Wednesday 01:00", localMs(20190109, 1, 0), ryn::MST_OPEN, "20190109", true, true, -10800},
        {"Saturday 01:00", localMs(20190105, 1, 0), ryn::MST_OPEN, "20190107", true, true, -10800},
        {"Sunday 22:00", localMs(20190106, 22, 0), ryn::MST_CLOSE, "20190107", true, true, -10800},
        {"Friday 22:00 before a night-close Monday", localMs(20190308, 22, 0), ryn::MST_CLOSE, "20190309", false,
         false, -10800},
        {"Wednesday 10:00", localMs(20190109, 10, 0), ryn::MST_OPEN, "20190109", true, true, 32400},
        {"Wednesday 05:00 (break)", localMs(20190109, 5, 0), ryn::MST_CLOSE, "20190109", true, false, 9000},
        {"Saturday 10:00", localMs(20190105, 10, 0), ryn::MST_CLOSE, "20190105", false, false, 32400},
        {"holiday evening before a trading day", localMs(20190101, 22, 0), ryn::MST_CLOSE, "20190102", true, true,
         -10800},
    };
    // Every case uses the rebar future. Streaming c.what labels the case that failed.
    for (const Case& c : cases) {
        const MarketSession session = sessionAt(c.timeMs, calendar_fixture::rebarFuture());
        EXPECT_EQ(c.type, session.type) << c.what;
        EXPECT_EQ(c.tradeDate, session.getTradeDate()) << c.what;
        EXPECT_EQ(c.isTradeDate, session.isTradeDate) << c.what;
        EXPECT_EQ(c.isTrading, session.isTrading) << c.what;
        EXPECT_EQ(c.startSecond, session.startSecond) << c.what;
    }
}

// The absolute start is trade-date midnight plus startSecond: 20190109 00:00 minus 10800 s is
// 20190108 21:00, while startTimeText wraps to "21:00:00". toString ends with a trailing comma and
// formats absolute times as YYYYMMDD-HHMMSS-mmm.
TEST_F(MarketSessions, TextFormAndAbsoluteTimes) {
    const MarketSession session = sessionAt(localMs(20190108, 22, 0), calendar_fixture::rebarFuture());
    EXPECT_EQ("21:00:00", session.startTimeText);
    EXPECT_EQ("02:30:00", session.closeTimeText);
    EXPECT_EQ(localMs(20190108, 21, 0), session.getAbsStartTime());
    EXPECT_EQ(localMs(20190109, 2, 30), session.getAbsCloseTime());
    EXPECT_EQ("MST_OPEN", session.typeToString());
    EXPECT_EQ(
        "type=MST_OPEN,istradedate=1,istrading=1,tradedate=20190109,startsecond=-10800,closesecond=9000,"
        "starttime=21:00:00,closetime=02:30:00,absstarttime=20190108-210000-000,"
        "absclosetime=20190109-023000-000,",
        session.toString());

    MarketSession other = session;
    // A value outside the enum makes typeToString return an empty string.
    other.type = static_cast<ryn::MarketSessionType>(9);
    EXPECT_EQ("", other.typeToString());
    other.type = ryn::MST_BEFORE_CLOSE;
    EXPECT_EQ("MST_BEFORE_CLOSE", other.typeToString());
}

// After the Tuesday night MST_OPEN session comes the break: MST_CLOSE starting at 9000 (02:30) on
// the same trade date. getNextAbsStartTime skips that break and lands on the 09:00 open.
TEST_F(MarketSessions, NextSessionsAndTheNextOpenStart) {
    const algo::RefData future = calendar_fixture::rebarFuture();
    const MarketSession tuesdayNight = sessionAt(localMs(20190108, 22, 0), future);
    MarketSession next;
    calendar()->getNextMarketSession(next, tuesdayNight);
    EXPECT_EQ(ryn::MST_CLOSE, next.type);
    EXPECT_EQ(9000, next.startSecond);
    EXPECT_EQ("20190109", next.tradeDate);
    EXPECT_EQ(localMs(20190109, 9, 0), tuesdayNight.getNextAbsStartTime());

    // From a Friday night over the weekend to Monday's first day slot.
    const MarketSession fridayNight = sessionAt(localMs(20190104, 22, 0), future);
    // Friday night belongs to Monday's trade date, so its next open is Monday morning rather than
    // a Saturday slot.
    EXPECT_EQ("20190107", fridayNight.tradeDate);
    EXPECT_EQ(localMs(20190107, 9, 0), fridayNight.getNextAbsStartTime());

    // A day market's afternoon: the next open is the next trading day's morning.
    const MarketSession fridayAfternoon = sessionAt(localMs(20190104, 14, 0), calendar_fixture::stock());
    EXPECT_EQ(ryn::MST_OPEN, fridayAfternoon.type);
    EXPECT_EQ(localMs(20190107, 9, 30), fridayAfternoon.getNextAbsStartTime());
    // The item key wins over the plain key of the same market.
    const MarketSession index = sessionAt(localMs(20190104, 14, 0), calendar_fixture::indexFuture());
    EXPECT_EQ(46800, index.startSecond);
}

// When the walk never meets an open session, getNextAbsStartTime returns the current session's own
// start.
TEST_F(MarketSessions, NextOpenStartGivesUpAfterThreeHundredSessions) {
    // Two breaks a day and no trading slot: no session is ever open.
    algo::MarketOpenSession closed;
    closed.marketName = "CS";
    closed.exchange = "SSE";
    closed.openDateInfo = calendar_fixture::schedule(
        0, 86400, 0, 86400, {calendar_fixture::slot(0, 43200, false), calendar_fixture::slot(43200, 86400, false)});
    // setData replaces the whole calendar for the rest of this test, and SetUp restores it for the
    // next one.
    calendar()->setData({closed}, calendar_fixture::tradingDays());
    const MarketSession session = sessionAt(localMs(20190102, 10, 0), calendar_fixture::stock());
    EXPECT_EQ(session.getAbsStartTime(), session.getNextAbsStartTime());
}

// A market with no matching schedule makes getMarketSession throw with code
// ENO_MARETSESIION_UNVALID and a message that begins with the getOpenDateInfo prefix.
// getNextMarketSession fails the same way for a session built by hand on that record.
TEST_F(MarketSessions, FailuresThrowWithTheSessionCode) {
    MarketSession session;
    const algo::RefData unknown = calendar_fixture::refData("000001.HK", "HK", "HKEX");
    try {
        calendar()->getMarketSession(session, localMs(20190108, 10, 0), unknown);
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_EQ(ryn::ENO_MARETSESIION_UNVALID, error.getErrCode());
        EXPECT_EQ(0u, std::string(error.what()).find("MarketSessionManager::getOpenDateInfo no match open dateInfo:"));
    }
    EXPECT_THROW(calendar()->getNextMarketSession(session, MarketSession(unknown, ryn::MST_OPEN, 0, 1, true,
                                                                          "20190108", true)),
                 ryn::StrategyException);

    // A schedule without slots has none for any moment, nor a first slot to go on with.
    algo::MarketOpenSession empty;
    empty.marketName = "CS";
    empty.exchange = "SSE";
    // Open and close seconds are given but the slot list is empty, so no moment of the day falls
    // in any slot.
    empty.openDateInfo = calendar_fixture::schedule(0, 86400, 34200, 54000, {});
    calendar()->setData({empty}, calendar_fixture::tradingDays());
    try {
        calendar()->getMarketSession(session, localMs(20190108, 10, 0), calendar_fixture::stock());
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        // The thrown message carries the date it was asked about.
        EXPECT_NE(std::string::npos, std::string(error.what()).find(", date:20190108 should not be here!"));
    }
    EXPECT_THROW(calendar()->getNextMarketSession(session, MarketSession(calendar_fixture::stock(), ryn::MST_OPEN,
                                                                          34200, 54000, true, "20190108", true)),
                 ryn::StrategyException);
}

// nextTradingDayAfter and prevTradingDayBefore step across the weekend between Friday 20190104 and
// Monday 20190107. Stepping past either end of the calendar (after 20200131 or before 20181203)
// throws.
TEST_F(MarketSessions, WalksStopAtTheCalendarsEnds) {
    const algo::RefData future = calendar_fixture::rebarFuture();
    EXPECT_EQ("20190107", calendar()->nextTradingDayAfter(future, "20190104"));
    EXPECT_EQ("20190104", calendar()->prevTradingDayBefore(future, "20190107"));
    try {
        calendar()->nextTradingDayAfter(future, "20200131");
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ("unsupported trade date ranges, now the max trade date support only 20200131!!", error.what());
    }
    EXPECT_THROW(calendar()->prevTradingDayBefore(future, "20181203"), ryn::StrategyException);
    // The Friday night session on the calendar's last day belongs to a day the calendar lacks.
    MarketSession session;
    // At 22:00 on the last day the session's trade date would be the next trading day, which lies
    // beyond the calendar, so the lookup throws.
    EXPECT_THROW(calendar()->getMarketSession(session, localMs(20200131, 22, 0), future), ryn::StrategyException);
}

}  // namespace
