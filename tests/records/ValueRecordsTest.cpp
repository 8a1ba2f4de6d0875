// The Python-facing value records: defaults and deep copies.
#include <gtest/gtest.h>

#include "records/AlgoParam.h"
#include "records/RynAccount.h"
#include "records/RynOrderUpdate.h"
#include "records/RynQuote.h"
#include "records/RynRefData.h"

namespace {

TEST(ValueRecords, AlgoParamDefaults) {
    const AlgoParam param;
    EXPECT_FALSE(param.on);
    // Unlike the records checked below, AlgoParam has defaults other than zero and empty.
    EXPECT_EQ(param.avg_count, 5);
    EXPECT_EQ(param.time_span, 0);
    EXPECT_EQ(param.end_time, "145500");
}

TEST(ValueRecords, DefaultValuesAreZeroFalseAndEmpty) {
    const ryn::RynRefData refData;
    EXPECT_EQ(refData.lotSize, 0.0);
    EXPECT_EQ(refData.valuePerUnit, 0);
    EXPECT_FALSE(refData.shortSellable);
    EXPECT_EQ(refData.productName, "");
    const ryn::RynOrderUpdate update;
    EXPECT_EQ(update.side, ryn::OS_NONE);
    EXPECT_EQ(update.positionSide, ryn::PS_UNKNOWN);
    EXPECT_EQ(update.execType, ryn::EXEC_NONE);
    EXPECT_EQ(update.created, 0);
}

TEST(ValueRecords, QuoteCopiesItsDepthLists) {
    ryn::RynQuote source;
    // The second member of each level is the price, as the check of 10.5 below shows.
    source.bids.push_back({200.0, 10.5});
    source.asks.push_back({100.0, 10.6});
    ryn::RynQuote copy = source;
    // Changing the copy's level and growing its list must leave the source with its one level at
    // 10.5, so the lists are copied rather than shared.
    copy.bids[0].price = 9.9;
    copy.bids.push_back({1.0, 1.0});
    EXPECT_EQ(source.bids.size(), 1u);
    EXPECT_EQ(source.bids[0].price, 10.5);
    EXPECT_EQ(copy.asks[0].price, 10.6);
}

TEST(ValueRecords, AssignmentCopiesMembersWithoutAProperty) {
    ryn::RynAccount source;
    source.PnL = 12.5;
    ryn::RynAccount target;
    target = source;
    EXPECT_EQ(target.PnL, 12.5);
}

}  // namespace
