// The wall clock agrees with the standard library's system clock.
#include "util/platform/SystemClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

int64_t standardClockMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(SystemClock, ReadsTheWallClockInMicroseconds) {
    const int64_t before = standardClockMicroseconds();
    const int64_t reading = sdkzif::platform::wallClockMicroseconds();
    const int64_t after = standardClockMicroseconds();
    EXPECT_LE(before, reading);
    EXPECT_LE(reading, after);
    EXPECT_GT(reading, int64_t {1700000000} * 1000000);  // after November 2023: really microseconds
}

}  // namespace
