// Date arithmetic in a zone eight hours east of UTC (TZ=CST-8).
#include "common/DateUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChinaTimeZone.h"
#include "util/TC_TimeUtil.h"

namespace {

using ryn::DateUtil;

// 1546392605007 − 1546358400000 = 34205007 ms, which is 9 h 30 min 5 s and 7 ms past that local
// midnight.
const int64_t kJan2nd2019At093005007Local = 1546392605007;
const int64_t kJan2nd2019MidnightLocalMs = 1546358400000;

// The trading days of January and February 2019 on the Chinese exchanges.
const std::vector<int32_t> kTradingDays2019JanFeb = {
    20190102, 20190103, 20190104, 20190107, 20190108, 20190109, 20190110, 20190111, 20190114,
    20190115, 20190116, 20190117, 20190118, 20190121, 20190122, 20190123, 20190124, 20190125,
    20190128, 20190129, 20190130, 20190131, 20190201, 20190211, 20190212, 20190213, 20190214,
    20190215, 20190218, 20190219, 20190220, 20190221, 20190222, 20190225, 20190226, 20190227,
    20190228};

// Weeks end on Saturday: 20190316 (getWeekday 6) is its own end, the Sunday after ends on
// 20190323, and 20191229 runs into 2020. February ends on the 29th in 2000 and 2020 but not in
// 2100. An unknown letter, a month of 13 and the last case each give -1.
TEST(DateUtil, PeriodEndDates) {
    struct Case {
        int32_t date;
        char period;
        int32_t end;
    };
    const std::vector<Case> cases = {
        {20190215, 'M', 20190228}, {20200215, 'M', 20200229}, {20191215, 'M', 20191231},
        {21000210, 'M', 21000228}, {20000210, 'M', 20000229}, {20190815, 'Q', 20190930},
        {20190101, 'Q', 20190331}, {20191231, 'Q', 20191231}, {20190630, 'S', 20190630},
        {20190701, 'S', 20191231}, {20190315, 'Y', 20191231}, {20190315, 'D', 20190315},
        {20190315, 'X', -1},       {20190316, 'W', 20190316}, {20190317, 'W', 20190323},
        {20190320, 'W', 20190323}, {20191229, 'W', 20200104}, {20191301, 'W', -1},
        {20191315, 'M', -1},       {20191315, 'Q', -1},       {2147481215, 'M', -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.end, DateUtil::getPeriodEndDate(c.date, c.period)) << c.date << " " << c.period;
    }
}

TEST(DateUtil, PicksTheIndexedTradingDayOfEachPeriod) {
    std::vector<int32_t> out;
    // Index 1 picks the first trading day of each month and -1 the last. The period letter is
    // accepted in lower case too.
    EXPECT_EQ(0, DateUtil::pickDatesByPeriod(kTradingDays2019JanFeb, {"M", 1}, out));
    EXPECT_EQ((std::vector<int32_t> {20190102, 20190201}), out);

    out.assign({7});  // appended to, never cleared
    EXPECT_EQ(0, DateUtil::pickDatesByPeriod(kTradingDays2019JanFeb, {"m", -1}, out));
    EXPECT_EQ((std::vector<int32_t> {7, 20190131, 20190228}), out);

    out.clear();
    // January has 22 trading days, so its 20th is 20190129.
    EXPECT_EQ(0, DateUtil::pickDatesByPeriod(kTradingDays2019JanFeb, {"M", 20}, out));
    EXPECT_EQ((std::vector<int32_t> {20190129}), out) << "February's 15 days give nothing";

    out.clear();
    // The entries 0 and -5 are skipped. The rest fall in two weeks, whose last listed days are
    // 20190104 and 20190111.
    EXPECT_EQ(0, DateUtil::pickDatesByPeriod({0, -5, 20190104, 20190107, 20190111}, {"W", -1}, out));
    EXPECT_EQ((std::vector<int32_t> {20190104, 20190111}), out);

    out.clear();
    // 256 is an accepted index, but the list holds only 37 days of the year, so nothing is added
    // and 0 is still returned.
    EXPECT_EQ(0, DateUtil::pickDatesByPeriod(kTradingDays2019JanFeb, {"Y", 256}, out));
    EXPECT_TRUE(out.empty());
}

TEST(DateUtil, RefusesUnknownPeriodsAndIndexes) {
    const std::vector<ryn::MatchPeriod> refused = {
        {"W", 6}, {"M", 0}, {"D", 1}, {"Y", 257}, {"Q", -76}, {"", 1}, {"MM", 1}, {"S", INT32_MIN}};
    for (const ryn::MatchPeriod& period : refused) {
        std::vector<int32_t> out = {1};
        EXPECT_EQ(-1, DateUtil::pickDatesByPeriod(kTradingDays2019JanFeb, period, out))
            << period.first << period.second;
        // A refused period returns -1 without touching out, so the preset 1 remains.
        EXPECT_EQ(std::vector<int32_t> {1}, out);
    }
}

TEST(DateUtil, SamePeriod) {
    // A date of 0 matches nothing. For M only the month number is compared. D and a lowercase
    // letter never match, unlike in pickDatesByPeriod.
    EXPECT_FALSE(DateUtil::isSamePeriod(20190101, 0, "M"));
    EXPECT_FALSE(DateUtil::isSamePeriod(20190131, 20190201, "M"));
    EXPECT_TRUE(DateUtil::isSamePeriod(20190115, 20200120, "M")) << "the year is not compared";
    EXPECT_FALSE(DateUtil::isSamePeriod(20190115, 20190115, "D"));
    EXPECT_FALSE(DateUtil::isSamePeriod(20190115, 20190115, "m"));
    // Weeks here run Monday to Sunday: 20190107 and 20190113 share one, and the Sunday 20190106
    // belongs to the week before.
    EXPECT_TRUE(DateUtil::isSamePeriod(20190107, 20190113, "W"));
    EXPECT_FALSE(DateUtil::isSamePeriod(20190106, 20190107, "W"));
    EXPECT_TRUE(DateUtil::isSamePeriod(20190401, 20190630, "Q"));
    EXPECT_FALSE(DateUtil::isSamePeriod(20190630, 20190701, "S"));
    EXPECT_FALSE(DateUtil::isSamePeriod(20191231, 20200101, "Y"));
}

TEST(DateUtil, PartsOfADateText) {
    EXPECT_EQ(2019, DateUtil::getYear("20191105"));
    EXPECT_EQ(11, DateUtil::getMonth("20191105"));
    EXPECT_EQ(4, DateUtil::getQuarter("20191105"));
    EXPECT_EQ(1, DateUtil::getQuarter("20190331"));
    EXPECT_EQ(0, DateUtil::getQuarter("2019"));
    EXPECT_EQ(0, DateUtil::getQuarter("20191305"));
    EXPECT_EQ(1, DateUtil::getHalfYear("20190630"));
    EXPECT_EQ(2, DateUtil::getHalfYear("20190701"));
    EXPECT_EQ(0, DateUtil::getHalfYear("2019x1"));
    // Week numbers start at the first Monday: 20190101 is in week 0, the Monday 20190107 opens
    // week 1, and 20190316 lies in week 10.
    EXPECT_EQ(0, DateUtil::getWeekOfYear("20190101"));
    EXPECT_EQ(1, DateUtil::getWeekOfYear("20190107"));
    EXPECT_EQ(52, DateUtil::getWeekOfYear("20191231"));
    // Weekdays count from Sunday as 0, so the Tuesday 2019-01-01 gives 2 and the Saturday
    // 2019-03-16 gives 6.
    EXPECT_EQ(2, DateUtil::getWeekday("20190101"));
    EXPECT_EQ(6, DateUtil::getWeekday("20190316"));
    EXPECT_EQ(10, DateUtil::getPeriodIndex("20190316", "W"));
    EXPECT_EQ(3, DateUtil::getPeriodIndex("20190316", "M"));
    EXPECT_EQ(1, DateUtil::getPeriodIndex("20190316", "Q"));
    EXPECT_EQ(1, DateUtil::getPeriodIndex("20190316", "S"));
    EXPECT_EQ(2019, DateUtil::getPeriodIndex("20190316", "Y"));
    // D has no period index and gives 0.
    EXPECT_EQ(0, DateUtil::getPeriodIndex("20190316", "D"));
    EXPECT_THROW(DateUtil::getMonth("201"), std::out_of_range);
    EXPECT_THROW(DateUtil::getQuarter("201"), std::out_of_range);
    EXPECT_THROW(DateUtil::getHalfYear(""), std::out_of_range);
}

TEST(DateUtil, StampsRoundTrip) {
    const std::string stamp = DateUtil::msToStamp(kJan2nd2019At093005007Local);
    // A stamp is local date, time and milliseconds joined by dashes.
    EXPECT_EQ("20190102-093005-007", stamp);
    EXPECT_EQ(kJan2nd2019At093005007Local, DateUtil::stampToMs(stamp));
    // Any other length or layout, or a date that does not parse, gives 0 instead of throwing.
    EXPECT_EQ(0, DateUtil::stampToMs("20190102-093005-07"));
    EXPECT_EQ(0, DateUtil::stampToMs("20190102093005007"));
    EXPECT_EQ(0, DateUtil::stampToMs("2019x102-093005-007")) << "a date that does not parse";
    EXPECT_EQ(0, DateUtil::stampToMs(""));
    // Zero milliseconds is 08:00 local, because the zone is eight hours east of UTC.
    EXPECT_EQ("19700101-080000-000", DateUtil::msToStamp(0));
    EXPECT_EQ("19700101-075959-999", DateUtil::msToStamp(-1)) << "before 1970 the fields stay whole";

    std::string date = "d", time = "t", millis = "m";
    // splitStamp replaces all three outputs; the preset letters show that nothing is appended to
    // them.
    EXPECT_TRUE(DateUtil::splitStamp(kJan2nd2019At093005007Local, date, time, millis));
    EXPECT_EQ("20190102", date);
    EXPECT_EQ("093005", time);
    EXPECT_EQ("007", millis);
    EXPECT_EQ("20190102", DateUtil::msToDateStr(kJan2nd2019At093005007Local));
    EXPECT_EQ("093005", DateUtil::msToTimeStr(kJan2nd2019At093005007Local));
}

TEST(DateUtil, DateTextsToLocalMidnight) {
    // Both the bare and the dashed date forms are read; 2019-0102 fits neither and gives 0.
    EXPECT_EQ(kJan2nd2019MidnightLocalMs, DateUtil::dateStrToMs("20190102"));
    EXPECT_EQ(kJan2nd2019MidnightLocalMs, DateUtil::dateStrToMs("2019-01-02"));
    EXPECT_EQ(kJan2nd2019MidnightLocalMs / 1000, DateUtil::dateStrToSec("20190102"));
    EXPECT_EQ(0, DateUtil::dateStrToMs(""));
    EXPECT_EQ(0, DateUtil::dateStrToMs("2019-0102"));
    EXPECT_EQ("20190102", DateUtil::secToDateStr(kJan2nd2019MidnightLocalMs / 1000));
    // One second before local midnight still falls on the previous day.
    EXPECT_EQ("20190101", DateUtil::secToDateStr(kJan2nd2019MidnightLocalMs / 1000 - 1));
    EXPECT_EQ("19700101", DateUtil::secToDateStr(0));
}

TEST(DateUtil, SteppingByCalendarDays) {
    // Month, year and leap-day boundaries: 2000 and 2020 have a 29 February, 2100 does not.
    EXPECT_EQ(20200101, DateUtil::nextDate(20191231));
    EXPECT_EQ(20190228, DateUtil::prevDate(20190301));
    EXPECT_EQ(20200229, DateUtil::prevDate(20200301));
    EXPECT_EQ(20000229, DateUtil::nextDate(20000228));
    EXPECT_EQ(21000301, DateUtil::nextDate(21000228));
    EXPECT_EQ(20190201, DateUtil::addDays(20190131, 1));
    EXPECT_EQ(20181231, DateUtil::addDays(20190131, -31));
    EXPECT_EQ(20181231, DateUtil::subtractDays(20190131, 31));
    // Subtracting a negative count steps forward: 29 days after 31 January 2019 is 1 March.
    EXPECT_EQ(20190301, DateUtil::subtractDays(20190131, -29));
    // The 366 days cross 29 February 2024, so they land on the same date a year later.
    EXPECT_EQ(20250131, DateUtil::addDays(20240131, 366));
    EXPECT_EQ(20190131, DateUtil::addDays(20190131, 0));
    // A zero step returns the input unchanged, even when it is not a valid date.
    EXPECT_EQ(12345, DateUtil::subtractDays(12345, 0));
    // Only checks that the extreme step returns without a fatal failure; the result is not
    // compared.
    EXPECT_NO_FATAL_FAILURE(DateUtil::addDays(20190131, INT32_MIN));
    EXPECT_EQ("20200101", DateUtil::nextDateStr("20191231"));
    EXPECT_EQ("20191231", DateUtil::prevDateStr("20200101"));
}

TEST(DateUtil, SecondsOfTheDay) {
    EXPECT_EQ(9 * 3600 + 30 * 60 + 5, DateUtil::secondsOfDay(kJan2nd2019At093005007Local));
    // The epoch is 08:00 local, 28800 seconds into that day.
    EXPECT_EQ(8 * 3600, DateUtil::secondsOfDay(0));
    EXPECT_EQ(0, DateUtil::secondsOfDay(kJan2nd2019MidnightLocalMs));
    // 15 × 3600 + 30 × 60 = 55800.
    EXPECT_EQ(55800, DateUtil::hmToSeconds(15, 30));
}

// The next moment at a second of the day, seen from fixed moments (09:30:05.007 on 2019-01-02 and
// the last second before that day's end): the same day while the second is at most one second
// past, the next day after that.
TEST(DateUtil, NextTimeOfDay) {
    const int64_t dayMs = 86400 * 1000;
    const int64_t morning = 9 * 3600 + 30 * 60 + 5;  // the second of kJan2nd2019At093005007Local
    // 500 ms before the next midnight, so this moment lies inside second 86399.
    const int64_t lastSecond = kJan2nd2019MidnightLocalMs + dayMs - 500;  // 23:59:59.500
    struct Case {
        const char* name;
        int64_t nowMs;
        int64_t second;
        int64_t expected;
    };
    const Case cases[] = {
        {"one second ago", kJan2nd2019At093005007Local, morning - 1,
         kJan2nd2019MidnightLocalMs + (morning - 1) * 1000},
        {"two seconds ago", kJan2nd2019At093005007Local, morning - 2,
         kJan2nd2019MidnightLocalMs + dayMs + (morning - 2) * 1000},
        {"a minute later", kJan2nd2019At093005007Local, morning + 60,
         kJan2nd2019MidnightLocalMs + (morning + 60) * 1000},
        {"midnight, seen just before it", lastSecond, 0, kJan2nd2019MidnightLocalMs + dayMs},
        {"the last second, seen in it", lastSecond, 86399, kJan2nd2019MidnightLocalMs + 86399 * 1000},
    };
    // A second at most one before the moment's own second still counts as today: at 09:30:05,
    // 09:30:04 gives today and 09:30:03 tomorrow.
    for (const Case& each : cases) {
        EXPECT_EQ(DateUtil::nextTimeOfDayMs(each.second, each.nowMs), each.expected) << each.name;
    }
    // Without a moment, the system clock's now: a second an hour ahead lies within a day.
    const int64_t now = sdkzif::TC_TimeUtil::nowMs();
    // The modulo keeps the target a second of the day when now is within an hour of midnight.
    const int64_t inAnHour = DateUtil::nextTimeOfDayMs((DateUtil::secondsOfDay(now) + 3600) % 86400);
    EXPECT_GT(inAnHour, now);
    EXPECT_LE(inAnHour, now + dayMs);
}

}  // namespace
