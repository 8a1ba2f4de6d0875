// The run clock in live and simulated mode, and the tolerance comparisons of doubles.
#include "common/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "common/DoubleCompare.h"
#include "util/TC_TimeUtil.h"

namespace {

using ryn::Clock;
using sdkzif::TC_TimeUtil;

// An hour is far beyond the test's own run time, so a shifted event time lies clearly ahead of or
// behind the wall clock.
const int64_t kOneHourMs = 3600 * 1000;

// One process, one clock: these tests run in order and end in simulated mode, as a back-test does.
TEST(Clock, LiveModeFollowsTheWallClockOrALaterEvent) {
    Clock* clock = Clock::getInstance();
    EXPECT_EQ(clock, Clock::getInstance());
    // ASSERT, because every check below needs live mode; the later tests switch this shared
    // instance to simulated mode and never back.
    ASSERT_EQ(1, clock->realTimeMode.load());
    EXPECT_EQ(0, clock->latestEventTime.load());

    const int64_t before = TC_TimeUtil::nowMs();
    const int64_t now = clock->getNowMs();
    EXPECT_LE(before, now);
    EXPECT_LE(now, TC_TimeUtil::nowMs());

    const int64_t future = TC_TimeUtil::nowMs() + kOneHourMs;
    clock->latestEventTime = future;
    // In live mode an event time ahead of the wall clock wins.
    EXPECT_EQ(future, clock->getNowMs());

    clock->latestEventTime = TC_TimeUtil::nowMs() - kOneHourMs;
    // An event time behind the wall clock is passed over, so the reading is no earlier than the
    // wall time taken before.
    EXPECT_GE(clock->getNowMs(), before);
}

TEST(Clock, SimulatedModeShowsOnlyTheLastEventTime) {
    Clock* clock = Clock::getInstance();
    clock->realTimeMode = 0;
    clock->latestEventTime = 0;
    EXPECT_EQ(0, clock->getNowMs());
    clock->latestEventTime = 1546392605007;
    EXPECT_EQ(1546392605007, clock->getNowMs());
    clock->latestEventTime = 1546300000000;  // the last written, not the largest
    EXPECT_EQ(1546300000000, clock->getNowMs());
}

TEST(Clock, EventTimeWrittenOnOneThreadIsReadWholeOnAnother) {
    Clock* clock = Clock::getInstance();
    clock->realTimeMode = 0;
    const int64_t base = int64_t {1} << 40;  // high and low halves both change below
    clock->latestEventTime = base;
    std::thread writer([clock, base] {
        // Each step adds 0x100000001, one to both 32-bit halves, so a value mixed from two writes
        // is not a multiple of the step away from base.
        for (int64_t i = 1; i <= 100000; ++i) clock->latestEventTime = base + i * 0x100000001LL;
    });
    int64_t last = base;
    for (int i = 0; i < 100000; ++i) {
        const int64_t seen = clock->getNowMs();
        ASSERT_EQ(0, (seen - base) % 0x100000001LL) << "a torn value";
        // The writer only ever raises the time, so successive readings must not go backwards.
        ASSERT_GE(seen, last);
        last = seen;
    }
    writer.join();
    EXPECT_EQ(base + 100000 * 0x100000001LL, clock->getNowMs());
}

TEST(DoubleCompare, AbsoluteToleranceOfOneMillionth) {
    // The margin is 1e-6: 1.0000011 exceeds 1.0 by more than that and 1.0000009 by less. NaN is
    // neither greater nor zero.
    EXPECT_TRUE(ryn::isGreater(1.0000011, 1.0));
    EXPECT_FALSE(ryn::isGreater(1.0000009, 1.0));
    EXPECT_FALSE(ryn::isGreater(1.0, 2.0));
    EXPECT_FALSE(ryn::isGreater(std::nan(""), 1.0));
    EXPECT_TRUE(ryn::isZero(5e-7));
    EXPECT_TRUE(ryn::isZero(-5e-7));
    EXPECT_FALSE(ryn::isZero(1e-6));
    EXPECT_TRUE(ryn::isZero(0.0));
    EXPECT_FALSE(ryn::isZero(std::nan("")));
}

}  // namespace
