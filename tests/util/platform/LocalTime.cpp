// Calendar conversions in UTC and in the machine's zone (tests run with TZ=CST-8: UTC+8).
#include "util/platform/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/ChinaTimeZone.h"

namespace {

using namespace sdkzif::platform;

// 2024-01-31 01:30:00 UTC as seconds since the epoch; in UTC+8 that is 09:30 on the same day, a
// Wednesday.
const int64_t kJan31st2024At0130Utc = 1706664600;

TEST(LocalTime, UtcAndLocalFieldsOfAMoment) {
    std::tm utc {};
    ASSERT_TRUE(utcFieldsOf(kJan31st2024At0130Utc, utc));
    // std::tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
    EXPECT_EQ(124, utc.tm_year);
    EXPECT_EQ(0, utc.tm_mon);
    EXPECT_EQ(31, utc.tm_mday);
    EXPECT_EQ(1, utc.tm_hour);
    EXPECT_EQ(30, utc.tm_min);

    std::tm local {};
    ASSERT_TRUE(localFieldsOf(kJan31st2024At0130Utc, local));
    EXPECT_EQ(9, local.tm_hour);
    EXPECT_EQ(3, local.tm_wday);
}

TEST(LocalTime, SecondsOfUtcFieldsRoundTripsAndCarriesOver) {
    std::tm fields {};
    ASSERT_TRUE(utcFieldsOf(kJan31st2024At0130Utc, fields));
    EXPECT_EQ(kJan31st2024At0130Utc, secondsOfUtcFields(fields));

    fields.tm_mday = 32;  // the 32nd of January is the 1st of February
    // Day 32 of January normalises to 1 February, one day of 86400 seconds later, yet the caller's
    // fields keep tm_mday 32.
    EXPECT_EQ(kJan31st2024At0130Utc + 86400, secondsOfUtcFields(fields));
    EXPECT_EQ(32, fields.tm_mday) << "the caller's fields are not normalised";
}

TEST(LocalTime, ZoneOffsetOfUtcPlusEight) {
    // The offset is in seconds east of UTC, 8 × 3600 = 28800, and it is the same at the epoch and
    // in 2024.
    EXPECT_EQ(28800, zoneOffsetAt(0));
    EXPECT_EQ(28800, zoneOffsetAt(kJan31st2024At0130Utc));
}

TEST(LocalTime, MomentsBeyondTheCalendarFieldsAreRefused) {
    std::tm fields {};
    // A moment whose year cannot fit the tm fields makes both conversions return false, and the
    // offset query gives 0 instead of failing.
    EXPECT_FALSE(utcFieldsOf(INT64_MAX, fields));
    EXPECT_FALSE(localFieldsOf(INT64_MIN, fields));
    EXPECT_EQ(0, zoneOffsetAt(INT64_MAX));
}

}  // namespace
