// Time helpers in a zone eight hours east of UTC (TZ=CST-8).
#include "util/TC_TimeUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/ChinaTimeZone.h"

namespace {

using sdkzif::TC_TimeOfDay;
using sdkzif::TC_TimeUtil;

// Reads the standard system clock directly, giving a reference that does not depend on the helpers
// under test.
int64_t standardClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(TC_TimeUtil, TimeOfDaySplitsMicroseconds) {
    // 1500000 µs splits into 1 s and 500000 µs.
    const TC_TimeOfDay oneAndAHalf = TC_TimeOfDay::fromMicroseconds(1500000);
    EXPECT_EQ(1, oneAndAHalf.seconds);
    EXPECT_EQ(500000, oneAndAHalf.microseconds);

    // The split rounds down, so -1 µs becomes -1 s plus 999999 µs and the microsecond part stays
    // within 0 to 999999.
    const TC_TimeOfDay beforeEpoch = TC_TimeOfDay::fromMicroseconds(-1);
    EXPECT_EQ(-1, beforeEpoch.seconds);
    EXPECT_EQ(999999, beforeEpoch.microseconds);
}

TEST(TC_TimeUtil, CurrentTimeFollowsTheSystemClock) {
    TC_TimeOfDay now;
    const int64_t before = standardClockMs();
    EXPECT_EQ(0, TC_TimeUtil::getTimeOfDay(now));
    const int64_t nowMs = TC_TimeUtil::nowMs();
    const int64_t after = standardClockMs();
    // The reference clock is read just before and just after, so these bounds hold without any
    // tolerance.
    EXPECT_LE(before / 1000, now.seconds);
    EXPECT_LE(now.seconds, after / 1000);
    EXPECT_LE(before, nowMs);
    EXPECT_LE(nowMs, after);
    EXPECT_GE(now.microseconds, 0);
    EXPECT_LT(now.microseconds, 1000000);
}

// 28800 s is eight hours, matching the TZ=CST-8 zone set up for these tests.
TEST(TC_TimeUtil, ZoneOffsetOfUtcPlusEight) { EXPECT_EQ(28800, TC_TimeUtil::zoneOffsetSeconds()); }

TEST(TC_TimeUtil, FormatsLocalTime) {
    EXPECT_EQ("19700101", TC_TimeUtil::formatTime(0, "%Y%m%d"));
    // Epoch second 0 is 00:00 UTC, which is 08:00 in this zone.
    EXPECT_EQ("19700101-080000", TC_TimeUtil::formatTime(0, "%Y%m%d-%H%M%S"));
    // 1706664600 is 2024-01-31 01:30 UTC, which is 09:30 local on a Wednesday.
    EXPECT_EQ("20240131 09:30:00 Wed", TC_TimeUtil::formatTime(1706664600, "%Y%m%d %H:%M:%S %a"));
    // A time that cannot be converted to a local date gives an empty string, and toLocalTm reports
    // false for the same input.
    EXPECT_EQ("", TC_TimeUtil::formatTime(INT64_MAX, "%Y"));

    std::tm fields {};
    ASSERT_TRUE(TC_TimeUtil::toLocalTm(1706664600, fields));
    EXPECT_EQ(9, fields.tm_hour);
    EXPECT_EQ(30, fields.tm_yday);
    EXPECT_FALSE(TC_TimeUtil::toLocalTm(INT64_MAX, fields));
}

TEST(TC_TimeUtil, FormatTmReturnsEmptyWhenTheTextDoesNotFit) {
    std::tm fields {};
    EXPECT_EQ("", TC_TimeUtil::formatTm(fields, std::string(300, 'x')));
    EXPECT_EQ(std::string(254, 'x'), TC_TimeUtil::formatTm(fields, std::string(254, 'x')));
}

TEST(TC_TimeUtil, NowToStringIsTodaysLocalDate) {
    // Bracketing with before and after lets the test pass even if local midnight falls between the
    // reads.
    const std::string before = TC_TimeUtil::formatTime(standardClockMs() / 1000, "%Y%m%d");
    const std::string now = TC_TimeUtil::nowToString("%Y%m%d");
    const std::string after = TC_TimeUtil::formatTime(standardClockMs() / 1000, "%Y%m%d");
    EXPECT_TRUE(now == before || now == after) << now;
}

TEST(TC_TimeUtil, ParsesLocalTime) {
    EXPECT_EQ(1706664600, TC_TimeUtil::parseTime("20240131093000", "%Y%m%d%H%M%S"));
    EXPECT_EQ(1546392605, TC_TimeUtil::parseTime("20190102-093005", "%Y%m%d-%H%M%S"));
    // Local midnight on 1970-01-01 is eight hours before the epoch, so the result is -28800.
    EXPECT_EQ(-28800, TC_TimeUtil::parseTime("19700101000000", "%Y%m%d%H%M%S"));
    // Text that stops matching the format yields 0, the same as empty text.
    EXPECT_EQ(0, TC_TimeUtil::parseTime("20240131093x00", "%Y%m%d%H%M%S"));
    EXPECT_EQ(0, TC_TimeUtil::parseTime("", "%Y%m%d%H%M%S"));
}

TEST(TC_TimeUtil, ParseTmKeepsFieldsTheFormatDoesNotSet) {
    std::tm fields {};
    fields.tm_hour = 7;
    // Feb 30 passes the 1 to 31 day check, so parseTm returns 0 with mday 30 and day of the year
    // 60 (31 + 29). The unset tm_hour keeps 7.
    EXPECT_EQ(0, TC_TimeUtil::parseTm("20240230", "%Y%m%d", fields));
    EXPECT_EQ(30, fields.tm_mday);
    EXPECT_EQ(1, fields.tm_mon);
    EXPECT_EQ(60, fields.tm_yday);
    EXPECT_EQ(7, fields.tm_hour);
    // A failed parse returns -1.
    EXPECT_EQ(-1, TC_TimeUtil::parseTm("202402", "%Y%m%d", fields));
}

}  // namespace
