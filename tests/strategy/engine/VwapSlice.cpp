// The slicing rule of VWAP orders: which slots still count, the rounding to whole numbers and
// the lots of each market.
#include "strategy/engine/VwapSlice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/StrategyException.h"

namespace kolvex3test {
namespace {

TEST(VwapSlice, StocksSliceInWholeLotsAndFuturesInWholeContracts) {
    struct Case {
        const char* market;
        double diffQty;
        double rate;
        double needQty;
    };
    const Case cases[] = {
        {"CS", 1000, 0.25, 300},   // 2.5 lots round to 3
        {"CS", -1000, 0.25, -300}, // halves round away from zero on both sides
        {"CS", 1000, 0.24, 200},
        {"CS", 40, 1, 0},          // less than half a lot is no slice
        {"CS", 50, 1, 100},
        {"CF", 7, 0.5, 4},         // 3.5 contracts round to 4
        {"CF", -7, 0.5, -4},
        {"CF", 7, 1, 7},           // the last slot takes the whole difference
    };
    for (const Case& slice : cases) {
        EXPECT_EQ(ryn::sliceQty(slice.market, slice.diffQty, slice.rate), slice.needQty)
            << slice.market << " " << slice.diffQty << " " << slice.rate;
    }
}

TEST(VwapSlice, OtherMarketsAreRefused) {
    for (const char* market : {"HK", "SET", ""}) {
        try {
            ryn::sliceQty(market, 1000, 0.5);
            ADD_FAILURE() << "no exception for '" << market << "'";
        } catch (const ryn::StrategyException& error) {
            EXPECT_STREQ(error.what(), "The algr order unsupport market!");
        }
    }
}

TEST(VwapSlice, RoundingToInt32IsDefinedForEveryDouble) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    struct Case {
        double value;
        int32_t rounded;
    };
    const Case cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.4, 0}, {2147483647.0, highest}, {2147483647.4, highest},
        {-2147483648.0, lowest}, {1e10, highest}, {-1e10, lowest}, {INFINITY, highest}, {-INFINITY, lowest},
        {NAN, 0},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(ryn::roundedToInt32(each.value), each.rounded) << each.value;
    }
    // A stock slice beyond the range keeps its sign and stays a whole number of lots.
    EXPECT_EQ(ryn::sliceQty("CS", 1e300, 1), 100.0 * highest);
    EXPECT_EQ(ryn::sliceQty("CS", NAN, 0.5), 0);
}

TEST(VwapSlice, OnlySlotsStrictlyAfterNowRemain) {
    ryn::VolumeProfile profile;
    for (const auto& [time, volume] : {std::pair<int64_t, double>{1000, 10}, {2000, 30}, {3000, 60}}) {
        profile[time].timeStop = time;
        profile[time].addBar(volume);
    }
    struct Case {
        int64_t now;
        bool any;
        double first;
        double total;
    };
    const Case cases[] = {
        {999, true, 10, 100}, {1000, true, 30, 90}, {2500, true, 60, 60}, {3000, false, 0, 0},
    };
    for (const Case& each : cases) {
        const ryn::RemainingSlots remaining = ryn::remainingSlotsAfter(profile, each.now);
        EXPECT_EQ(remaining.any, each.any) << each.now;
        EXPECT_EQ(remaining.firstVolume, each.first) << each.now;
        EXPECT_EQ(remaining.totalVolume, each.total) << each.now;
    }
    EXPECT_FALSE(ryn::remainingSlotsAfter(ryn::VolumeProfile(), 0).any);
}

TEST(VwapSlice, ASlotAveragesTheBarsCountedIntoIt) {
    ryn::TimeVolume slot;
    slot.addBar(100);
    slot.addBar(300);
    slot.addBar(800);
    EXPECT_EQ(slot.count, 3);
    EXPECT_EQ(slot.totalVolume, 1200);
    EXPECT_EQ(slot.volume, 400);
}

}  // namespace
}  // namespace kolvex3test
