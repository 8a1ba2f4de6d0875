// The log texts of algorithmic orders, their parameters and their volume slots, written out by
// hand (times in UTC+8, the zone of this process: ChinaTimeZone.h).
#include "strategy/engine/AlgoTexts.h"

#include <gtest/gtest.h>

#include "support/ChinaTimeZone.h"

namespace kolvex3test {
namespace {

// Milliseconds since the epoch; the second constant is 60000 ms later.
constexpr int64_t JAN_4_2019_0930 = 1546565400000;  // 2019-01-04 09:30:00 UTC+8
constexpr int64_t JAN_4_2019_0931 = 1546565460000;

// Times print as date, time and milliseconds in the process's zone, so the extra 123 ms appear as
// the last field. Side 1 prints as LONG and 2 as SHORT.
TEST(AlgoTexts, AnOrderShowsItsTimesAsStampsAndItsSideByName) {
    ryn::AlgoOrder order;
    order.symbol = "600000.CS";
    order.beginTime = JAN_4_2019_0930;
    order.targetQty = 1000;
    order.side = 1;
    order.diffQty = 700.5;
    order.lastOrderTime = JAN_4_2019_0931 + 123;
    order.lastOrderQty = 300;
    order.lastPosQty = 0;
    EXPECT_EQ(ryn::algoOrderText(order),
              "{symbol:600000.CS,beginTime:20190104-093000-000,targetQty:1000,side:LONG,diffQty:700.5,"
              "lastOrderTime:20190104-093100-123,lastOrderQty:300,lastPosQty:0}");
    order.side = 2;
    order.targetQty = 1234567;
    order.lastOrderTime = 0;
    order.diffQty = -0.125;
    // The quantity 1234567 prints in six significant digits as 1.23457e+06, and a zero time prints
    // as the epoch in UTC+8.
    EXPECT_EQ(ryn::algoOrderText(order),
              "{symbol:600000.CS,beginTime:20190104-093000-000,targetQty:1.23457e+06,side:SHORT,diffQty:-0.125,"
              "lastOrderTime:19700101-080000-000,lastOrderQty:300,lastPosQty:0}");
}

TEST(AlgoTexts, ParametersShowTheFlagAsANumber) {
    // A default AlgoParam shows the flag off, an average count of 5, no span and 145500 as end
    // time.
    EXPECT_EQ(ryn::algoParamText(AlgoParam()), "{algoOn:0,algoAvgCount:5,algoTimeSpan:0,algoEndTime:145500}");
    AlgoParam param;
    param.on = true;
    param.avg_count = 3;
    param.time_span = 300;
    param.end_time = "143000";
    EXPECT_EQ(ryn::algoParamText(param), "{algoOn:1,algoAvgCount:3,algoTimeSpan:300,algoEndTime:143000}");
}

TEST(AlgoTexts, ASlotShowsItsTimeAndAverage) {
    ryn::TimeVolume slot;
    slot.timeStop = JAN_4_2019_0931;
    slot.volume = 1500.5;
    slot.totalVolume = 3001;
    slot.count = 2;
    // The fractional volume keeps its decimals while the whole total prints without any.
    EXPECT_EQ(ryn::timeVolumeText(slot), "{timeStop:20190104-093100-000,volume:1500.5,totalVolume:3001,count:2}");
}

}  // namespace
}  // namespace kolvex3test
