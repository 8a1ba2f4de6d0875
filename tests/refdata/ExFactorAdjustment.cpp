// Ex-rights factors and price adjustment: the factor range, bar adjustment by division and by
// multiplication checked against values computed by hand, the pre-close rule, rounding and the
// price-series adjustment (TZ=CST-8).
#include "refdata/ExFactorUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/CalendarFixture.h"
#include "support/ChinaTimeZone.h"

namespace {

using calendar_fixture::localMs;
using ryn::ExFactorUtil;

// Builds a factor for `symbol` that takes effect at `exTimeMs`; all other fields keep their
// defaults.
algo::ExFactor factor(const std::string& symbol, int64_t exTimeMs, double adjustFactor) {
    algo::ExFactor exFactor;
    exFactor.symbol = symbol;
    exFactor.exTime = exTimeMs;
    exFactor.adjustFactor = adjustFactor;
    return exFactor;
}

// A daily bar stopping at 15:00 with every bar price `price` and both previous-day prices
// `preClose`.
algo::KBar dailyBar(const std::string& symbol, int32_t date, double price, double preClose) {
    algo::KBar bar;
    bar.symbol = symbol;
    bar.tradeDate = date;
    bar.timeStop = localMs(date, 15, 0);
    // A span of one day in seconds marks this as a daily bar.
    bar.timeSpan = 86400;
    bar.open = bar.high = bar.low = bar.close = bar.settle = price;
    bar.preClose = bar.preSettle = preClose;
    // A fixed volume lets the tests check that adjustment leaves it unchanged.
    bar.volume = 100.0;
    return bar;
}

// Copies only the identifying and price fields, which is enough for the Python-facing adjustment
// to run the same steps.
ryn::RynBar toRynBar(const algo::KBar& bar) {
    ryn::RynBar value;
    value.symbol = bar.symbol;
    value.tradeDate = bar.tradeDate;
    value.timeStop = bar.timeStop;
    value.open = bar.open;
    value.high = bar.high;
    value.low = bar.low;
    value.close = bar.close;
    value.settle = bar.settle;
    value.preClose = bar.preClose;
    value.preSettle = bar.preSettle;
    return value;
}

// Expected bar prices and previous-day prices of one bar.
struct Expected {
    double price;
    double preClose;
};

template <typename Bar>
void expectBars(const std::vector<Expected>& expected, const std::vector<Bar>& bars) {
    ASSERT_EQ(expected.size(), bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        for (const double price : {bars[i].open, bars[i].high, bars[i].low, bars[i].close, bars[i].settle}) {
            EXPECT_DOUBLE_EQ(expected[i].price, price) << "bar " << i;
        }
        EXPECT_DOUBLE_EQ(expected[i].preClose, bars[i].preClose) << "bar " << i;
        EXPECT_DOUBLE_EQ(expected[i].preClose, bars[i].preSettle) << "bar " << i;
    }
}

// Two ex-rights events: 2.0 from 2019-01-04 and 1.05 from 2019-01-09, both at local midnight.
class ExFactorAdjustment : public ::testing::Test {
protected:
    // Loaded once for the whole suite into the shared instance, with empty flag maps. kZeroSymbol
    // has a zero factor, kGapSymbol has one event, and kPairSymbol has two events on the same day,
    // at 00:00 and 12:00.
    static void SetUpTestSuite() {
        ExFactorUtil::getInstance()->setData(
            {factor(kSymbol, localMs(20190104, 0, 0), 2.0), factor(kSymbol, localMs(20190109, 0, 0), 1.05),
             factor(kZeroSymbol, localMs(20190104, 0, 0), 0.0), factor(kGapSymbol, localMs(20190104, 0, 0), 2.0),
             factor(kPairSymbol, localMs(20190104, 0, 0), 2.0), factor(kPairSymbol, localMs(20190104, 12, 0), 1.5)},
            {}, {});
    }

    std::vector<algo::KBar> twoEventBars() {
        // Seven consecutive trading days around both events. The price halves on the 2.0 day and
        // drops by about 1.05 on the second event's day.
        return {dailyBar(kSymbol, 20190102, 10.00, 9.90), dailyBar(kSymbol, 20190103, 10.10, 10.00),
                dailyBar(kSymbol, 20190104, 5.06, 10.10),  dailyBar(kSymbol, 20190107, 5.10, 5.06),
                dailyBar(kSymbol, 20190108, 5.20, 5.10),   dailyBar(kSymbol, 20190109, 4.95, 5.20),
                dailyBar(kSymbol, 20190110, 5.00, 4.95)};
    }

    static constexpr const char* kSymbol = "600000.CS";
    static constexpr const char* kZeroSymbol = "600010.CS";
    static constexpr const char* kGapSymbol = "600020.CS";
    static constexpr const char* kPairSymbol = "600030.CS";
    ExFactorUtil* store() { return ExFactorUtil::getInstance(); }
};

TEST_F(ExFactorAdjustment, FactorRangeStartsWithTheFactorInForce) {
    const auto range = store()->getExFactorRange(kSymbol, localMs(20190105, 0, 0), localMs(20190110, 0, 0));
    ASSERT_EQ(2u, range.size());
    EXPECT_EQ(2.0, range[0].adjustFactor);
    EXPECT_EQ(1.05, range[1].adjustFactor);
    EXPECT_EQ(1u, store()->getExFactorRange(kSymbol, localMs(20190110, 0, 0), localMs(20190111, 0, 0)).size());
    EXPECT_EQ(2u, store()->getExFactorRange(kSymbol, localMs(20190104, 0, 0), localMs(20190109, 0, 0)).size());
    EXPECT_TRUE(store()->getExFactorRange(kSymbol, localMs(20190101, 0, 0), localMs(20190103, 0, 0)).empty());
    EXPECT_TRUE(store()->getExFactorRange("unknown.CS", 0, localMs(20190110, 0, 0)).empty());
}

TEST_F(ExFactorAdjustment, DivideScalesOlderPricesDown) {
    std::vector<algo::KBar> out;
    store()->adjustBars(out, twoEventBars(), 1);
    // Divide mode divides each price before an event by the product of the later factors. For
    // example, 10.00 / (2.0 * 1.05) = 4.76190..., which rounds to 4.7619 at four places; the
    // previous prices are not rounded.
    expectBars({{4.7619, 9.90 / 2.1},
                {4.8095, 10.00 / 2.1},
                {4.819, 10.10 / 2.1},  // the 2.0 ex-rights day: its previous close takes that factor
                {4.8571, 5.06 / 1.05},
                {4.9524, 5.10 / 1.05},
                {4.95, 5.20 / 1.05},  // the 1.05 ex-rights day
                {5.00, 4.95}},
               out);
    // Only prices change; the date and the volume pass through as given.
    EXPECT_EQ(20190102, out.front().tradeDate);
    EXPECT_EQ(100.0, out.front().volume);

    // The Python-facing bars follow the same steps.
    std::vector<ryn::RynBar> values;
    for (const algo::KBar& bar : twoEventBars()) values.push_back(toRynBar(bar));
    std::vector<ryn::RynBar> adjusted;
    store()->adjustBars(adjusted, values, 1);
    ASSERT_EQ(7u, adjusted.size());
    EXPECT_DOUBLE_EQ(4.7619, adjusted.front().close);
    // The ex-rights day's previous close is divided by both factors, 10.10 / 2.1, exactly as in
    // the KBar form.
    EXPECT_DOUBLE_EQ(10.10 / 2.1, adjusted[2].preClose);
}

TEST_F(ExFactorAdjustment, MultiplyScalesLaterPricesUp) {
    std::vector<algo::KBar> out;
    store()->adjustBars(out, twoEventBars(), 2);
    // Multiply mode multiplies each price from an event on by the product of the earlier factors,
    // so 5.06 * 2 = 10.12 and 4.95 * 2 * 1.05 = 10.395. An ex-rights day's previous close also
    // takes its own event's factor, giving 10.10 * 2.
    expectBars({{10.00, 9.90},
                {10.10, 10.00},
                {10.12, 10.10 * 2},
                {10.20, 5.06 * 2},
                {10.40, 5.10 * 2},
                {10.395, 5.20 * 2 * 1.05},
                {10.50, 4.95 * 2 * 1.05}},
               out);

    // A factor before the range applies from the first bar on.
    const std::vector<algo::KBar> all = twoEventBars();
    // Dropping the first three bars makes the range start on the 7th, after the 2.0 event.
    const std::vector<algo::KBar> later(all.begin() + 3, all.end());
    store()->adjustBars(out, later, 2);
    // The first bar's close is 5.10 * 2 = 10.20.
    EXPECT_DOUBLE_EQ(10.20, out.front().close);
}

TEST_F(ExFactorAdjustment, CopiesWhenThereIsNothingToDo) {
    const std::vector<algo::KBar> bars = twoEventBars();
    std::vector<algo::KBar> out;
    // Mode 0 returns the bars as given.
    store()->adjustBars(out, bars, 0);
    EXPECT_EQ(bars, out);
    store()->adjustBars(out, {}, 1);
    EXPECT_TRUE(out.empty());
    const std::vector<algo::KBar> early = {dailyBar(kSymbol, 20190102, 10.0, 9.9), dailyBar(kSymbol, 20190103, 10.1, 10.0)};
    store()->adjustBars(out, early, 1);  // every factor after the last bar
    EXPECT_EQ(early, out);
    store()->adjustBars(out, bars, 3);  // an unknown mode with factors in range
    // An unknown mode clears the output instead of copying the bars.
    EXPECT_TRUE(out.empty());
    // Adjusting in place.
    std::vector<algo::KBar> inPlace = bars;
    // Input and output may be the same vector. The last close becomes 5.00 * 2 * 1.05 = 10.50.
    store()->adjustBars(inPlace, inPlace, 2);
    EXPECT_DOUBLE_EQ(10.50, inPlace.back().close);
}

TEST_F(ExFactorAdjustment, FactorBeforeTheRangeOnlyAdjustsTheExRightsDaysPreClose) {
    std::vector<algo::KBar> out;
    // Only the 2.0 event touches these bars, at the first bar's midnight. The prices keep their
    // values, and only the first bar's previous close is halved: 10.10 / 2 = 5.05.
    store()->adjustBars(out, {dailyBar(kSymbol, 20190104, 5.06, 10.10), dailyBar(kSymbol, 20190107, 5.10, 5.06)}, 1);
    expectBars({{5.06, 10.10 / 2}, {5.10, 5.06}}, out);
}

TEST_F(ExFactorAdjustment, PreCloseRuleTriggersAboveTheRatioOnly) {
    std::vector<algo::KBar> out;
    // The bar after the ex-rights day whose own previous close is exactly 1.102 times its close.
    store()->adjustBars(out, {dailyBar(kGapSymbol, 20190103, 10.0, 10.0), dailyBar(kGapSymbol, 20190107, 5.00, 5.51)}, 1);
    EXPECT_DOUBLE_EQ(5.51, out.back().preClose);
    store()->adjustBars(out, {dailyBar(kGapSymbol, 20190103, 10.0, 10.0), dailyBar(kGapSymbol, 20190107, 5.00, 5.52)}, 1);
    // Here 5.52 / 5.00 = 1.104 exceeds the ratio, so the previous close and the previous settle
    // are divided by the 2.0 factor, giving 2.76, while the close stays at 5.00.
    EXPECT_DOUBLE_EQ(2.76, out.back().preClose);
    EXPECT_DOUBLE_EQ(2.76, out.back().preSettle);
    EXPECT_DOUBLE_EQ(5.00, out.back().close);
}

TEST_F(ExFactorAdjustment, OneFactorPerBar) {
    const std::vector<algo::KBar> bars = {dailyBar(kPairSymbol, 20190103, 12.0, 12.0),
                                          dailyBar(kPairSymbol, 20190107, 4.0, 4.0),
                                          dailyBar(kPairSymbol, 20190108, 4.0, 4.0)};
    std::vector<algo::KBar> out;
    // In multiply mode the 7th takes only the first event, 4.0 * 2.0 = 8.0, and the 8th takes
    // both, 4.0 * 2.0 * 1.5 = 12.0.
    store()->adjustBars(out, bars, 2);
    EXPECT_DOUBLE_EQ(12.0, out[0].close);
    EXPECT_DOUBLE_EQ(8.0, out[1].close);   // takes the 2.0
    EXPECT_DOUBLE_EQ(12.0, out[2].close);  // then the 1.5
    store()->adjustBars(out, bars, 1);
    EXPECT_DOUBLE_EQ(8.0, out[0].close);  // only the later 1.5 reaches the oldest bar
}

TEST_F(ExFactorAdjustment, ZeroFactorChangesNothing) {
    const std::vector<algo::KBar> bars = {dailyBar(kZeroSymbol, 20190103, 10.0, 9.0),
                                          dailyBar(kZeroSymbol, 20190104, 10.0, 10.0),
                                          dailyBar(kZeroSymbol, 20190107, 10.0, 10.0)};
    // With a zero factor, neither mode changes the prices or the previous prices, and preSettle
    // never becomes infinite or NaN.
    for (const int32_t mode : {1, 2}) {
        std::vector<algo::KBar> out;
        store()->adjustBars(out, bars, mode);
        ASSERT_EQ(3u, out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(bars[i].close, out[i].close) << mode;
            EXPECT_EQ(bars[i].preClose, out[i].preClose) << mode;
            EXPECT_TRUE(std::isfinite(out[i].preSettle)) << mode;
        }
    }
}

TEST(ExFactorRounding, HalfAwayFromZeroOnTheFiveBarPricesOnly) {
    algo::KBar bar;
    bar.open = 0.00025;
    bar.high = -0.00025;
    bar.low = 1.23444;
    bar.close = 1.23456;
    bar.settle = 2.5;
    bar.preClose = 1.23456;
    bar.preSettle = 0.00025;
    // Rounds to four places with halves going away from zero. 0.00025 becomes 0.0003 and -0.00025
    // becomes -0.0003, while 1.23444 rounds down to 1.2344.
    const algo::KBar rounded = ExFactorUtil::roundBarPrices(bar);
    EXPECT_DOUBLE_EQ(0.0003, rounded.open);
    EXPECT_DOUBLE_EQ(-0.0003, rounded.high);
    EXPECT_DOUBLE_EQ(1.2344, rounded.low);
    EXPECT_DOUBLE_EQ(1.2346, rounded.close);
    EXPECT_DOUBLE_EQ(2.5, rounded.settle);
    // The previous-day prices are returned as given, without rounding.
    EXPECT_EQ(1.23456, rounded.preClose);
    EXPECT_EQ(0.00025, rounded.preSettle);

    ryn::RynBar value;
    value.close = 0.00025;
    // The RynBar overload rounds in the same way.
    EXPECT_DOUBLE_EQ(0.0003, ExFactorUtil::roundBarPrices(value).close);
}

TEST_F(ExFactorAdjustment, PriceSeries) {
    std::vector<double> out = {-1.0};
    // Mismatched lengths, an empty series and modes 0 and 3 all return false and leave `out`
    // untouched.
    EXPECT_FALSE(store()->processAdjusting(kSymbol, {20190103, 20190104}, {1.0, 2.0, 3.0}, out, 1));
    EXPECT_FALSE(store()->processAdjusting(kSymbol, {}, {}, out, 1));
    EXPECT_FALSE(store()->processAdjusting(kSymbol, {20190103, 20190104}, {1.0, 2.0}, out, 0));
    EXPECT_FALSE(store()->processAdjusting(kSymbol, {20190103, 20190104}, {1.0, 2.0}, out, 3));
    EXPECT_EQ((std::vector<double>{-1.0}), out);

    // The factor at local midnight of the second date applies from that date on.
    ASSERT_TRUE(store()->processAdjusting(kSymbol, {20190103, 20190104}, {10.10, 5.06}, out, 1));
    ASSERT_EQ(2u, out.size());
    // The 3rd comes before the 2.0 event, so its price becomes 10.10 / 2 = 5.05.
    EXPECT_DOUBLE_EQ(5.05, out[0]);
    EXPECT_DOUBLE_EQ(5.06, out[1]);
    ASSERT_TRUE(store()->processAdjusting(kSymbol, {20190103, 20190104}, {10.10, 5.06}, out, 2));
    EXPECT_DOUBLE_EQ(10.10, out[0]);
    // In multiply mode the 4th takes the factor: 5.06 * 2 = 10.12.
    EXPECT_DOUBLE_EQ(10.12, out[1]);
    ASSERT_TRUE(store()->processAdjusting(kSymbol, {20190103, 20190108, 20190109}, {10.10, 5.20, 4.95}, out, 1));
    // Divide mode rounds to four places. The 3rd takes both factors, the 8th only the 1.05, and
    // the 9th none.
    EXPECT_EQ((std::vector<double>{std::round(10.10 * 10000 / 2.1) / 10000, std::round(5.20 * 10000 / 1.05) / 10000,
                                   4.95}),
              out);

    // A factor later in the day than the last date's midnight lies outside the series.
    ASSERT_TRUE(store()->processAdjusting(kPairSymbol, {20190103}, {12.123456}, out, 1));
    EXPECT_EQ((std::vector<double>{12.123456}), out);  // no factor in range: the prices unchanged
}

TEST(ExFactorLoading, LaterLoadsAddFactorsAndReplaceNamedFlagMaps) {
    ExFactorUtil* store = ExFactorUtil::getInstance();
    const std::string symbol = "601000.CS";
    // Both flag maps name the symbol; the later loads show that isST reads the first of them.
    store->setData({factor(symbol, 1000, 1.5)}, {{symbol, {{20190102, true}}}}, {{symbol, {{20190102, true}}}});
    store->setData({factor(symbol, 2000, 1.2), factor(symbol, 1000, 1.1)}, {{"other.CS", {{20190102, true}}}}, {});
    // A factor at a new time is added to the symbol's list, and a factor at an existing time
    // replaces the old value.
    const auto factors = store->getExFactorRange(symbol, 0, 5000);
    ASSERT_EQ(2u, factors.size());
    EXPECT_EQ(1.1, factors[0].adjustFactor);  // same time: replaced
    EXPECT_EQ(1.2, factors[1].adjustFactor);
    EXPECT_TRUE(store->isST(symbol, 20190103));  // flags kept: the symbol was not named

    // This load passes no factors and names the symbol only in the map that isST reads.
    store->setData({}, {{symbol, {{20190105, true}}}}, {});
    EXPECT_FALSE(store->isST(symbol, 20190103));  // the map was replaced whole
    EXPECT_TRUE(store->isST(symbol, 20190105));
}

}  // namespace
