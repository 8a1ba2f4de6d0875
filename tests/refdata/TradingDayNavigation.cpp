// Trading-day navigation over the fixture calendar: next and previous walks, ranges with their
// exceptions, the union of markets, the period picks and the look-back picks (TZ=CST-8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ENO.h"
#include "common/StrategyException.h"
#include "refdata/MarketSessionManager.h"
#include "support/CalendarFixture.h"
#include "support/ChinaTimeZone.h"

namespace {

using ryn::MarketSessionManager;
using Dates = std::vector<int32_t>;
using Texts = std::vector<std::string>;

// SetUp reloads the calendar so that every test sees the same trading days.
class TradingDayNavigation : public ::testing::Test {
protected:
    void SetUp() override { calendar_fixture::loadCalendar(); }
    MarketSessionManager* calendar() { return MarketSessionManager::getInstance(); }

    // Queries CS over [begin, end] with a period letter and index. The expectation fails unless
    // the call returns ENO_SUCC.
    Dates picks(int32_t begin, int32_t end, const std::string& letter, int32_t index) {
        Dates out;
        EXPECT_EQ(ryn::ENO_SUCC, calendar()->getTradeDates("CS", begin, end, {letter, index}, out));
        return out;
    }

    // The message of the exception a range query throws.
    std::string rangeError(const std::string& market, const std::string& begin, const std::string& end,
                           int* code = nullptr) {
        Texts out;
        try {
            calendar()->getTradingDay(market, begin, end, out);
        } catch (const ryn::StrategyException& error) {
            // The error code is written only when the caller asked for it.
            if (code != nullptr) *code = error.getErrCode();
            return error.what();
        }
        return "no exception";
    }
};

// Days are appended after the given date and the vector is not cleared, so "kept" stays first.
// Starting from Saturday 20190105 with a count of 2, only Monday is appended.
TEST_F(TradingDayNavigation, NextWalk) {
    Texts out;
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getNextTradingDay("CS", "20190104", 3, out));
    EXPECT_EQ((Texts{"20190107", "20190108", "20190109"}), out);

    out = {"kept"};
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getNextTradingDay("CS", "20190105", 2, out));
    EXPECT_EQ((Texts{"kept", "20190107"}), out);

    out.clear();
    // 20200131 is the last known day, so the walk succeeds with nothing to append. Starting after
    // it, or in an unknown market, returns ENO_FAIL, unless the count is 0.
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getNextTradingDay("CS", "20200131", 1, out));  // the last known day
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ryn::ENO_FAIL, calendar()->getNextTradingDay("CS", "20200201", 1, out));
    EXPECT_EQ(ryn::ENO_FAIL, calendar()->getNextTradingDay("HK", "20190104", 1, out));
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getNextTradingDay("HK", "20190104", 0, out));
    EXPECT_TRUE(out.empty());

    // The integer form returns the next trading day, or 0 when there is none or the market is
    // unknown.
    EXPECT_EQ(20190107, calendar()->getNextTradingDay("CS", 20190104));
    EXPECT_EQ(20190211, calendar()->getNextTradingDay("CS", 20190201));  // over the holiday week
    EXPECT_EQ(0, calendar()->getNextTradingDay("CS", 20200131));
    EXPECT_EQ(0, calendar()->getNextTradingDay("HK", 20190104));
}

// The text form returns the days in ascending order, ending just before the given date.
TEST_F(TradingDayNavigation, PreviousWalk) {
    Texts out;
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradingDay("CS", "20190107", 3, out));
    EXPECT_EQ((Texts{"20190102", "20190103", "20190104"}), out);

    // When the vector already holds "old", only two new days are placed ahead of it and the total
    // stays at three.
    out = {"old"};
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradingDay("CS", "20190107", 3, out));
    EXPECT_EQ((Texts{"20190103", "20190104", "old"}), out);

    out.clear();
    // A start before the calendar's first day, or "0", succeeds with nothing added. A start after
    // the last day, or an unknown market, returns ENO_FAIL.
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradingDay("CS", "20181130", 3, out));  // before the first day
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradingDay("CS", "0", 3, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(ryn::ENO_FAIL, calendar()->getPrevTradingDay("CS", "20200201", 3, out));  // past the last day
    EXPECT_EQ(ryn::ENO_FAIL, calendar()->getPrevTradingDay("HK", "20190107", 3, out));
    EXPECT_TRUE(out.empty());

    // From 20190211 the walk crosses the holiday week back to 20190201. The calendar's first day
    // has no predecessor, so the result is 0.
    EXPECT_EQ(20190201, calendar()->getPrevTradingDay("CS", 20190211));
    EXPECT_EQ(0, calendar()->getPrevTradingDay("CS", 20181203));
    EXPECT_EQ(0, calendar()->getPrevTradingDay("HK", 20190107));

    // The integer-vector form appends after the existing 1 in ascending order and leaves the
    // vector as it was on failure.
    Dates dates = {1};
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradingDay("CS", 20190103, 2, dates));
    EXPECT_EQ((Dates{1, 20181231, 20190102}), dates);
    EXPECT_EQ(ryn::ENO_FAIL, calendar()->getPrevTradingDay("HK", 20190103, 2, dates));
    EXPECT_EQ(3u, dates.size());
}

// A begin before the first day is clipped to 20181203, and an end on the last day is included.
TEST_F(TradingDayNavigation, RangesAndTheirErrors) {
    Texts out;
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getTradingDay("CS", "20181101", "20181205", out));  // begin before the first
    EXPECT_EQ((Texts{"20181203", "20181204", "20181205"}), out);

    Dates dates;
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getTradingDay("CS", 20200127, 20200131, dates));  // end on the last day
    EXPECT_EQ((Dates{20200127, 20200128, 20200129, 20200130, 20200131}), dates);

    // Preset to -1 so the check can show the end-past-calendar error is thrown with code 0. The
    // reversed range and the unknown market both throw ENO_MARETSESIION_UNVALID.
    int code = -1;
    EXPECT_EQ("unsupported trade date ranges, now the max trade date support only 20200131!!",
              rangeError("CS", "20200127", "20200201", &code));
    EXPECT_EQ(0, code);
    EXPECT_EQ(0u, rangeError("CS", "20190110", "20190109", &code).find("unvalid begin and end date"));
    EXPECT_EQ(ryn::ENO_MARETSESIION_UNVALID, code);
    EXPECT_EQ(0u, rangeError("HK", "20190101", "20190109", &code).find("unknown market"));
    EXPECT_EQ(ryn::ENO_MARETSESIION_UNVALID, code);
}

// The union is sorted and holds each day once. 20191231 trades only in CF yet appears, while
// 20200101 trades in neither. Any unknown market throws.
TEST_F(TradingDayNavigation, UnionOfMarketsHoldsEachDayOnce) {
    Dates dates;
    EXPECT_EQ(ryn::ENO_SUCC,
              MarketSessionManager::getTradingDayOfMarkets({"CS", "CF"}, 20191225, 20200103, dates));
    EXPECT_EQ((Dates{20191225, 20191226, 20191227, 20191230, 20191231, 20200102, 20200103}), dates);
    EXPECT_THROW(MarketSessionManager::getTradingDayOfMarkets({"CS", "HK"}, 20191225, 20200103, dates),
                 ryn::StrategyException);
}

TEST_F(TradingDayNavigation, WeekPicks) {
    // 2018 ends in week 53: the new year's week 0 stays a group of its own.
    EXPECT_EQ((Dates{20181224, 20181231, 20190102, 20190107}), picks(20181224, 20190111, "W", 1));
    // Monday 2019-12-30 (week 52) and Thursday 2020-01-02 (week 0) form one week.
    EXPECT_EQ((Dates{20191223, 20191230, 20200106}), picks(20191223, 20200110, "W", 1));
    // Index -1 picks the last trading day of each week: Friday 20191227, 20200103 for the split
    // week, and 20200110.
    EXPECT_EQ((Dates{20191227, 20200103, 20200110}), picks(20191223, 20200110, "W", -1));
    // Index 2 picks the second trading day of each week. 20191231 is not a CS trading day, so in
    // the split week that is 20200102 rather than 20191231.
    EXPECT_EQ((Dates{20191224, 20200102, 20200107}), picks(20191223, 20200110, "W", 2));
    // The range ends on a Wednesday: that week's Friday lies after the end.
    EXPECT_EQ((Dates{20190111}), picks(20190107, 20190116, "W", -1));
    // The widened end passes the calendar's last day.
    Dates out;
    EXPECT_THROW(calendar()->getTradeDates("CS", 20200101, 20200128, {"W", 1}, out), ryn::StrategyException);
}

TEST_F(TradingDayNavigation, MonthQuarterHalfYearAndYearPicks) {
    // The last trading day of March is 20190329 because the 30th and 31st fall on a weekend.
    EXPECT_EQ((Dates{20190131, 20190228, 20190329}), picks(20190101, 20190331, "M", -1));
    EXPECT_EQ((Dates{20190102, 20190201, 20190301}), picks(20190101, 20190331, "M", 1));
    // The last pick is 20191230 because 20191231 is not a CS trading day. The year pick at index
    // -1 gives the same day.
    EXPECT_EQ((Dates{20190329, 20190628, 20190930, 20191230}), picks(20190101, 20191231, "Q", -1));
    EXPECT_EQ((Dates{20190102, 20190701}), picks(20190101, 20191231, "S", 1));
    EXPECT_EQ((Dates{20191230}), picks(20190101, 20191231, "Y", -1));
    // The month pick needs the calendar up to December 31 of the end's year.
    Dates out;
    EXPECT_THROW(calendar()->getTradeDates("CS", 20200102, 20200115, {"M", 1}, out), ryn::StrategyException);
}

// "D" with index 1 returns every trading day, while "D" with index 2, a lowercase letter, an empty
// letter, index 0 and index 30 each succeed with an empty result.
TEST_F(TradingDayNavigation, DayPicksAndUnknownPeriods) {
    EXPECT_EQ((Dates{20190102, 20190103, 20190104}), picks(20190101, 20190104, "D", 1));
    EXPECT_TRUE(picks(20190101, 20190104, "D", 2).empty());
    EXPECT_TRUE(picks(20190101, 20190331, "m", 1).empty());
    EXPECT_TRUE(picks(20190101, 20190331, "", 1).empty());
    EXPECT_TRUE(picks(20190101, 20190331, "M", 0).empty());
    EXPECT_TRUE(picks(20190101, 20190331, "M", 30).empty());
}

// The count is how many picks to return, taken back from the given date and excluding it: three
// days before Monday 20190107.
TEST_F(TradingDayNavigation, LookBackPicks) {
    Dates out;
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradeDates("CS", 20190107, 3, {"D", 7}, out));
    EXPECT_EQ((Dates{20190102, 20190103, 20190104}), out);

    out.clear();
    // Index -1 gives month ends. April's has not yet been reached on 20190415, so the last two are
    // February's and March's.
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradeDates("CS", 20190415, 2, {"M", -1}, out));
    EXPECT_EQ((Dates{20190228, 20190329}), out);

    out.clear();
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradeDates("CS", 20190415, 2, {"w", 1}, out));
    EXPECT_TRUE(out.empty());
    // An unknown letter, or a date as early as 19691231, returns ENO_PARAM_UNVALID. A count of 0
    // or a date of 0 succeeds first, before the letter is checked, and leaves the output empty.
    EXPECT_EQ(ryn::ENO_PARAM_UNVALID, calendar()->getPrevTradeDates("CS", 20190415, 2, {"X", 1}, out));
    EXPECT_EQ(ryn::ENO_PARAM_UNVALID, calendar()->getPrevTradeDates("CS", 19691231, 2, {"M", 1}, out));
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradeDates("CS", 20190415, 0, {"X", 1}, out));
    EXPECT_EQ(ryn::ENO_SUCC, calendar()->getPrevTradeDates("CS", 0, 2, {"X", 1}, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
