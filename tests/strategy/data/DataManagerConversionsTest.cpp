// Conversions of server and cache records into the value records Python sees. Runs at UTC+8.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "records/algo/StrategyDataSetRsp.h"
#include "strategy/data/DataManager.h"
#include "support/ChinaTimeZone.h"

namespace {

using ryn::DataManager;

// toRynQuote copies the fields, keeps the bid levels in order, and formats timeStamp
// (milliseconds) as local time. At UTC+8, 1704159000250 gives 20240102-093000-250.
TEST(DataManagerConversions, QuoteKeepsDepthInOrderAndStampsItsTime) {
    algo::Quote quote;
    quote.symbol = "600000.SH";
    quote.last = 10.5;
    quote.tradeDate = 20240102;
    quote.timeExch = 123;
    quote.timeStamp = 1704159000250;
    quote.timeSent = 99;
    quote.settle = 7;
    for (int level = 1; level <= 3; ++level) {
        algo::QtyPrice bid;
        bid.quantity = 100.0 * level;
        bid.price = 10.0 - 0.01 * level;
        quote.bids.push_back(bid);
    }
    const ryn::RynQuote converted = DataManager::toRynQuote(quote);
    EXPECT_EQ(converted.symbol, "600000.SH");
    EXPECT_DOUBLE_EQ(converted.last, 10.5);
    EXPECT_EQ(converted.tradeDate, 20240102);
    EXPECT_EQ(converted.timeExch, 123);
    EXPECT_EQ(converted.timeStr, "20240102-093000-250");
    ASSERT_EQ(converted.bids.size(), 3u);
    EXPECT_DOUBLE_EQ(converted.bids[0].quantity, 100);
    EXPECT_DOUBLE_EQ(converted.bids[2].price, 9.97);
    // No asks were given, so none are made.
    EXPECT_TRUE(converted.asks.empty());
}

// toRynBars converts each bar in order. It clears isSuspended even though the cache bar set it,
// and takes timeStr from timeStop.
TEST(DataManagerConversions, BarFromTheCacheIsNeverSuspended) {
    algo::KBar bar;
    bar.symbol = "IF2401.CF";
    bar.timeStop = 1704159000250;
    bar.timeSpan = 60;
    bar.close = 3500;
    bar.isSuspended = 1;
    const std::vector<ryn::RynBar> converted = DataManager::toRynBars({bar, bar});
    ASSERT_EQ(converted.size(), 2u);
    EXPECT_FALSE(converted[0].isSuspended);
    EXPECT_EQ(converted[0].timeStr, "20240102-093000-250");
    EXPECT_EQ(converted[1].timeSpan, 60);
    EXPECT_DOUBLE_EQ(converted[1].close, 3500);
}

TEST(DataManagerConversions, AccountTotalAssets) {
    algo::Account account;
    account.id = "acc";
    account.cash = 100;
    account.urLastPnL = 5;
    account.totalCommission = 2;
    account.PnL = 7;
    const ryn::RynAccount converted = DataManager::toRynAccount(account);
    // totAssets is computed from several account fields rather than copied from cash. These inputs
    // give 103.
    EXPECT_DOUBLE_EQ(converted.totAssets, 103);
    EXPECT_DOUBLE_EQ(converted.PnL, 7);
    EXPECT_EQ(converted.id, "acc");
}

TEST(DataManagerConversions, SymbolPositionDailyUnrealisedPnLAndSides) {
    algo::SymbolPositionList positions;
    positions.longPosition.positionSide = 1;
    positions.longPosition.posHistoryUrPnL = 1.5;
    positions.longPosition.posDailyUrPnL = 2;
    positions.longPosition.posQty = 300;
    positions.shortPosition.positionSide = 2;
    const DataManager::RynSymbolPositionPair pair = DataManager::toRynSymbolPositionPair(positions);
    // dailyUrPnL combines the two unrealised figures, so 1.5 and 2 give 3.5. Side values 1 and 2
    // map to PS_LONG and PS_SHORT.
    EXPECT_DOUBLE_EQ(pair.first.dailyUrPnL, 3.5);
    EXPECT_DOUBLE_EQ(pair.first.posQty, 300);
    EXPECT_EQ(pair.first.positionSide, ryn::PS_LONG);
    EXPECT_EQ(pair.second.positionSide, ryn::PS_SHORT);
}

TEST(DataManagerConversions, ValuePerUnitTruncatesTowardZero) {
    struct Case {
        double valuePerUnit;
        int32_t expected;
    };
    // Values are truncated toward zero: 299.9 gives 299 and -0.5 gives 0. NaN gives 0, and a value
    // past int32 range is held at INT32_MAX.
    const Case cases[] = {{299.9, 299}, {-0.5, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {1e300, INT32_MAX}};
    for (const Case& c : cases) {
        algo::RefData refData;
        refData.valuePerUnit = c.valuePerUnit;
        EXPECT_EQ(DataManager::toRynRefData(refData).valuePerUnit, c.expected) << c.valuePerUnit;
    }
}

TEST(DataManagerConversions, OrderUpdateTakesFieldsFromEachLevel) {
    algo::OrderUpdate update;
    update.execType = 2;
    update.order.ordStatus = 3;
    update.order.cumQty = 40;
    update.order.baseOrder.symbol = "600000.SH";
    update.order.baseOrder.side = 1;
    update.order.baseOrder.subStrategyName = "alpha";
    update.order.baseOrder.server = "not carried";
    // The fields come from three levels: execType from the update, ordStatus and cumQty from
    // order, and symbol, side and subStrategyName from baseOrder.
    const ryn::RynOrderUpdate converted = DataManager::toRynOrderUpdate(update);
    EXPECT_EQ(converted.symbol, "600000.SH");
    // The enums are compared as int32 to show that the raw numbers carry through unchanged.
    EXPECT_EQ(static_cast<int32_t>(converted.execType), 2);
    EXPECT_EQ(static_cast<int32_t>(converted.ordStatus), 3);
    EXPECT_EQ(static_cast<int32_t>(converted.side), 1);
    EXPECT_DOUBLE_EQ(converted.cumQty, 40);
    EXPECT_EQ(converted.subStrategyName, "alpha");
}

TEST(DataManagerConversions, StrategyPnLFromTheRunState) {
    algo::StrategyDynamicRun run;
    run.id = "s1";
    run.overallPnL = 1;
    run.urPnL = 2;
    run.dailyPnL = 3;
    run.totalCommission = 4;
    const ryn::RynStrategyPnL pnl = DataManager::toRynStrategyPnL(run);
    EXPECT_EQ(pnl.id, "s1");
    // Only the sum is checked, so the test passes however the values 1 to 4 are spread over the
    // four fields.
    EXPECT_DOUBLE_EQ(pnl.overallPnL + pnl.urPnL + pnl.dailyPnL + pnl.totalCommission, 10);
}

TEST(DataManagerConversions, QuoteResetKeepsDepthLevels) {
    algo::Quote quote;
    quote.symbol = "X";
    quote.last = 3;
    quote.timeStamp = 5;
    quote.stale = true;
    quote.timeSpan = 60;
    quote.bids.resize(2);
    // resetDefault clears the scalars, strings and flags but leaves the bids vector at its size.
    quote.resetDefault();
    EXPECT_TRUE(quote.symbol.empty());
    EXPECT_EQ(quote.last, 0);
    EXPECT_EQ(quote.timeStamp, 0);
    EXPECT_FALSE(quote.stale);
    EXPECT_EQ(quote.timeSpan, 0);
    EXPECT_EQ(quote.bids.size(), 2u);
}

TEST(DataManagerConversions, RecordClassNames) {
    // getClassName returns the namespace-qualified record name.
    EXPECT_EQ(algo::QtyPrice().getClassName(), "algo::QtyPrice");
    EXPECT_EQ(algo::StrategyDataSetRsp().getClassName(), "algo::StrategyDataSetRsp");
}

}  // namespace
