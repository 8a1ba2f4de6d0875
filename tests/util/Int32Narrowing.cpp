// Narrowing to int32: every input has a defined result, held at the limits beyond them.
#include "util/Int32Narrowing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The int32 limits are the values that out-of-range inputs are held at.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Each case pairs an int64 input with the int32 it must give. One past either limit and the int64
// extremes all land on the nearest limit, so 2147483648 gives 2147483647.
TEST(Int32Narrowing, WholeNumbersBeyondTheRangeAreHeldAtItsLimits) {
    struct Case {
        int64_t value;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0},
        {-7, -7},
        {kMax, kMax},
        {kMin, kMin},
        {int64_t{kMax} + 1, kMax},
        {int64_t{kMin} - 1, kMin},
        {std::numeric_limits<int64_t>::max(), kMax},
        {std::numeric_limits<int64_t>::min(), kMin},
    };
    // The input is streamed after each check, so a failure names the case that broke.
    for (const Case& each : cases) EXPECT_EQ(sdkzif::clampedToInt32(each.value), each.expected) << each.value;
}

TEST(Int32Narrowing, DoublesAreTruncatedTowardZeroAndNaNGivesZero) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int32_t expected;
    };
    const Case cases[] = {
        {2.9, 2},           {-2.9, -2},          {0.5, 0},          {-0.5, 0},
        {2147483646.9, 2147483646},              {-2147483647.9, -2147483647},
        {2147483647.5, kMax},                    {-2147483648.5, kMin},
        {1e300, kMax},      {-1e300, kMin},      {infinity, kMax},  {-infinity, kMin},
        {std::nan(""), 0},
    };
    for (const Case& each : cases) EXPECT_EQ(sdkzif::truncatedToInt32(each.value), each.expected) << each.value;
}

}  // namespace
