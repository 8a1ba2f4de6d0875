// Absolute day schedules and bar time stops: the cut of a trading day into bars of trading time,
// the weekend reach of a night market's trade day, and the close of the current trade day
// (TZ=CST-8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ENO.h"
#include "common/StrategyException.h"
#include "refdata/MarketSessionManager.h"
#include "support/CalendarFixture.h"
#include "support/ChinaTimeZone.h"

namespace {

using calendar_fixture::localMs;
using ryn::MarketSessionManager;

// A weekday on which the fixture calendar trades; every schedule in the split tests is built on
// it.
const int32_t kDay = 20190102;

algo::TimeSlot absoluteBreak(int64_t startMs, int64_t endMs) {
    // A slot built with the flag false, used as the break of a day's schedule.
    return calendar_fixture::slot(startMs, endMs, false);
}

// 09:30-15:00 of kDay in absolute ms with one break from `breakStart` to 13:00.
algo::OpenDateInfo dayWithBreakFrom(int64_t breakStartMs) {
    return calendar_fixture::schedule(0, 0, localMs(kDay, 9, 30), localMs(kDay, 15, 0),
                                      {absoluteBreak(breakStartMs, localMs(kDay, 13, 0))});
}

// Collects each bar's stop (value4) in order, so that a whole cut can be compared at once.
std::vector<int64_t> stopsOf(const std::vector<algo::TimeSlot>& bars) {
    std::vector<int64_t> stops;
    for (const algo::TimeSlot& bar : bars) stops.push_back(bar.value4);
    return stops;
}

TEST(SplitBarSlots, MinuteBarsSkipTheBreak) {
    const std::vector<algo::TimeSlot> bars =
        MarketSessionManager::splitBarSlots(dayWithBreakFrom(localMs(kDay, 11, 30)), 60);
    // 09:30-11:30 and 13:00-15:00 give 120 + 120 one-minute bars.
    ASSERT_EQ(240u, bars.size());
    EXPECT_EQ(localMs(kDay, 9, 30), bars.front().startSecond);
    EXPECT_EQ(localMs(kDay, 9, 31), bars.front().value4);
    EXPECT_EQ(localMs(kDay, 11, 29), bars[119].startSecond);
    EXPECT_EQ(localMs(kDay, 11, 30), bars[119].value4);
    // The bar starting at the break start is not cut there. It takes the first minute of trading
    // after the break, so it closes and stops at 13:01.
    EXPECT_EQ(localMs(kDay, 11, 30), bars[120].startSecond);
    EXPECT_EQ(localMs(kDay, 13, 1), bars[120].closeSecond);
    EXPECT_EQ(localMs(kDay, 13, 1), bars[120].value4);
    EXPECT_EQ(localMs(kDay, 15, 0), bars.back().value4);
    // Every bar of the cut is marked trading, with flag3 set and value5 zero.
    for (const algo::TimeSlot& bar : bars) {
        EXPECT_TRUE(bar.isTrading);
        EXPECT_TRUE(bar.flag3);
        EXPECT_EQ(0u, bar.value5);
    }
}

TEST(SplitBarSlots, SpansAcrossTheBreakAndTheClose) {
    const algo::OpenDateInfo day = dayWithBreakFrom(localMs(kDay, 11, 30));
    // A span longer than the day gives one bar, whose stop is one second before the 15:00 close.
    EXPECT_EQ((std::vector<int64_t>{localMs(kDay, 14, 59, 59)}), stopsOf(MarketSessionManager::splitBarSlots(day, 86400)));

    // Seven-minute bars: the bar starting 11:29 runs over the break, one second more for a
    // break strictly inside it.
    const std::vector<algo::TimeSlot> bars = MarketSessionManager::splitBarSlots(day, 420);
    // 09:30 to 11:29 is 119 minutes, which is 17 whole seven-minute bars. The 18th bar therefore
    // starts at 11:29, has one minute before the break and six after it, and so reaches 13:06 plus
    // the extra second.
    size_t overBreak = 0;
    while (bars[overBreak].startSecond != localMs(kDay, 11, 29)) ++overBreak;
    EXPECT_EQ(localMs(kDay, 13, 6, 1), bars[overBreak].value4);
    EXPECT_EQ(localMs(kDay, 13, 6, 1), bars[overBreak].closeSecond);
    EXPECT_EQ(localMs(kDay, 13, 13, 1), bars[overBreak + 1].value4);
    EXPECT_EQ(localMs(kDay, 13, 20, 1), bars[overBreak + 2].value4);
    // From 13:06:01, sixteen more bars reach 14:58:01. That last bar is cut short at the 15:00
    // close, and its stop falls one second before the close, as for the day-long bar.
    EXPECT_EQ(localMs(kDay, 14, 58, 1), bars.back().startSecond);
    EXPECT_EQ(localMs(kDay, 15, 0), bars.back().closeSecond);
    EXPECT_EQ(localMs(kDay, 14, 59, 59), bars.back().value4);
}

TEST(SplitBarSlots, ABreakOneSecondAfterTheBarLengthensItsEndNotItsStop) {
    const std::vector<algo::TimeSlot> bars =
        MarketSessionManager::splitBarSlots(dayWithBreakFrom(localMs(kDay, 11, 30, 1)), 60);
    // Moving the break one second later still yields 240 bars. The extra second goes to bar 119's
    // close and bar 120's start, while the stops stay on whole minutes.
    ASSERT_EQ(240u, bars.size());
    EXPECT_EQ(localMs(kDay, 11, 30, 1), bars[119].closeSecond);
    EXPECT_EQ(localMs(kDay, 11, 30), bars[119].value4);
    EXPECT_EQ(localMs(kDay, 11, 30, 1), bars[120].startSecond);
    EXPECT_EQ(localMs(kDay, 13, 1), bars[120].value4);
}

TEST(SplitBarSlots, NoBarsForABadSpanOrAnEmptyDay) {
    const algo::OpenDateInfo day = dayWithBreakFrom(localMs(kDay, 11, 30));
    // Zero and negative spans give no bars rather than looping.
    EXPECT_TRUE(MarketSessionManager::splitBarSlots(day, 0).empty());
    EXPECT_TRUE(MarketSessionManager::splitBarSlots(day, -60).empty());
    const algo::OpenDateInfo inverted = calendar_fixture::schedule(0, 0, localMs(kDay, 15, 0), localMs(kDay, 9, 30), {});
    // An open after the close gives no bars, for a minute span and for a day-long span alike.
    EXPECT_TRUE(MarketSessionManager::splitBarSlots(inverted, 60).empty());
    EXPECT_TRUE(MarketSessionManager::splitBarSlots(inverted, 86400).empty());
    // A break that ends before it starts cannot stall the cut.
    const algo::OpenDateInfo malformed = calendar_fixture::schedule(
        0, 0, localMs(kDay, 9, 30), localMs(kDay, 15, 0), {absoluteBreak(localMs(kDay, 9, 30), localMs(kDay, 8, 0))});
    // Only a bound on the count is checked, so the test passes however the cut treats the bad
    // break, as long as the cut ends.
    EXPECT_LT(MarketSessionManager::splitBarSlots(malformed, 60).size(), 400u);
}

class BarTimeStops : public ::testing::Test {
protected:
    // Each test reloads the fixture calendar into the shared instance, so a test that replaces the
    // data with setData cannot affect the next one.
    void SetUp() override { calendar_fixture::loadCalendar(); }
    MarketSessionManager* calendar() { return MarketSessionManager::getInstance(); }
};

TEST_F(BarTimeStops, DayMarketTradingDay) {
    const std::vector<int64_t> stops = calendar()->getBarTimeStops(kDay, calendar_fixture::stock(), 60);
    ASSERT_EQ(240u, stops.size());
    EXPECT_EQ(localMs(kDay, 9, 31), stops.front());
    EXPECT_EQ(localMs(kDay, 15, 0), stops.back());
    EXPECT_TRUE(calendar()->getBarTimeStops(20190105, calendar_fixture::stock(), 60).empty());  // Saturday
    // The short day's own schedule.
    EXPECT_EQ(120u, calendar()->getBarTimeStops(calendar_fixture::kShortDay, calendar_fixture::stock(), 60).size());
}

TEST_F(BarTimeStops, NightMarketMondayReachesBackToFridayEvening) {
    algo::OpenDateInfo absolute;
    // Monday 00:00 falls in Monday's trade day for the night market, whose night session starts on
    // the previous trading day, Friday, at 21:00.
    calendar()->getAbsoluteOpenDateInfo(absolute, localMs(20190107, 0, 0), calendar_fixture::rebarFuture());
    EXPECT_EQ(localMs(20190104, 21, 0), absolute.startSecond);
    EXPECT_EQ(localMs(20190104, 21, 0), absolute.openSecond);
    EXPECT_EQ(localMs(20190107, 15, 0), absolute.endSecond);
    EXPECT_EQ(localMs(20190107, 15, 0), absolute.closeSecond);
    // The absolute schedule has two slots. The first is the weekend gap from the night close at
    // Saturday 02:30 to Monday 09:00, and it is not trading. The second starts at the 15:00 close.
    ASSERT_EQ(2u, absolute.timeSlots.size());
    EXPECT_EQ(localMs(20190105, 2, 30), absolute.timeSlots[0].startSecond);
    EXPECT_EQ(localMs(20190107, 9, 0), absolute.timeSlots[0].closeSecond);
    EXPECT_FALSE(absolute.timeSlots[0].isTrading);
    EXPECT_EQ(localMs(20190107, 15, 0), absolute.timeSlots[1].startSecond);

    // A Saturday moment belongs to Monday's trade day as well.
    algo::OpenDateInfo fromSaturday;
    calendar()->getAbsoluteOpenDateInfo(fromSaturday, localMs(20190105, 10, 0), calendar_fixture::rebarFuture());
    EXPECT_EQ(absolute, fromSaturday);

    const std::vector<int64_t> stops = calendar()->getBarTimeStops(20190107, calendar_fixture::rebarFuture(), 60);
    ASSERT_EQ(690u, stops.size());  // 330 night minutes and 360 day minutes
    // The first stop is one minute after the Friday 21:00 open. Stop 329 is the night close early
    // on Saturday, and the day minutes start again from Monday 09:00.
    EXPECT_EQ(localMs(20190104, 21, 1), stops.front());
    EXPECT_EQ(localMs(20190105, 2, 30), stops[329]);
    EXPECT_EQ(localMs(20190107, 9, 1), stops[330]);
    EXPECT_EQ(localMs(20190107, 15, 0), stops.back());

    // An ordinary weekday's night starts the evening before.
    EXPECT_EQ(localMs(20190108, 21, 1), calendar()->getBarTimeStops(20190109, calendar_fixture::rebarFuture(), 60).front());
}

TEST_F(BarTimeStops, FailuresOfTheAbsoluteSchedule) {
    algo::OpenDateInfo absolute;
    // After the calendar's end no trade date follows: the walk stops with the range exception.
    EXPECT_THROW(calendar()->getAbsoluteOpenDateInfo(absolute, localMs(20200201, 10, 0), calendar_fixture::stock()),
                 ryn::StrategyException);

    // A CF session whose two slots are both trading and meet without a gap. Once it is loaded as
    // the calendar's single session, the rebar query at 10:00 must fail.
    algo::MarketOpenSession noBreak;
    noBreak.marketName = "CF";
    noBreak.exchange = "SHFE";
    noBreak.openDateInfo = calendar_fixture::schedule(
        -10800, 54000, -10800, 54000, {calendar_fixture::slot(-10800, 9000, true), calendar_fixture::slot(9000, 75600, true)});
    calendar()->setData({noBreak}, calendar_fixture::tradingDays());
    try {
        calendar()->getAbsoluteOpenDateInfo(absolute, localMs(20190108, 10, 0), calendar_fixture::rebarFuture());
        // Reaching this line means the lookup returned normally, which this test counts as a
        // failure.
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_EQ(ryn::ENO_MARETSESIION_UNVALID, error.getErrCode());
        const std::string message = error.what();
        // The message must begin with this text and must name the queried timestamp in
        // milliseconds.
        EXPECT_EQ(0u, message.find("getAbsoluteOpenDateInfo slot error! refData:"));
        EXPECT_NE(std::string::npos,
                  message.find(", timeStamp:" + std::to_string(localMs(20190108, 10, 0)) + " should not be here!"));
    }
}

TEST_F(BarTimeStops, TradeDayCloseTime) {
    const algo::RefData future = calendar_fixture::rebarFuture();
    const algo::RefData stock = calendar_fixture::stock();
    // For the future, 22:00 on the 8th lies in the 9th's night session, so the close is 15:00 on
    // the 9th.
    EXPECT_EQ(localMs(20190109, 15, 0), calendar()->getTradeDayCloseTime(localMs(20190108, 22, 0), future));
    EXPECT_EQ(localMs(20190109, 15, 0), calendar()->getTradeDayCloseTime(localMs(20190109, 10, 0), future));
    EXPECT_EQ(localMs(20190109, 15, 0), calendar()->getTradeDayCloseTime(localMs(20190109, 10, 0), stock));
    // For the stock, a moment after the close still maps to that day's close, and a Saturday maps
    // forward to Monday's close.
    EXPECT_EQ(localMs(20190109, 15, 0), calendar()->getTradeDayCloseTime(localMs(20190109, 15, 30), stock));
    EXPECT_EQ(localMs(20190107, 15, 0), calendar()->getTradeDayCloseTime(localMs(20190105, 10, 0), stock));
}

}  // namespace
