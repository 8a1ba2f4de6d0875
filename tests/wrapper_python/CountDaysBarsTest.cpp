// DataApiBase.getCountDaysBarsDF against the stand-in bar host: each symbol's last bars up to its
// market's last trading day at or before the end date, interleaved by stop time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "support/BarQueryFixture.h"
#include "wrapper_python/BarQueries.h"

namespace kolvex3test::count_days_bars {
namespace {

namespace bp = boost::python;

const char* const kStock = "600000.CS";
const char* const kOtherStock = "000001.CS";
// The bar span in seconds: one-minute bars.
constexpr int32_t kMinute = 60;

// gtest sets up each registered global environment before the first test, so the bindings exist
// before any query below runs.
const ::testing::Environment* const bindings = ::testing::AddGlobalTestEnvironment(new BarQueryBindings);

// (symbol, tradeDate, timeStop) of each bar dict, in list order.
struct BarKey {
    std::string symbol;
    int32_t tradeDate;
    int64_t timeStop;
    // Equality over all three fields lets EXPECT_EQ compare whole vectors of keys, which checks
    // order as well as content.
    bool operator==(const BarKey& other) const {
        return symbol == other.symbol && tradeDate == other.tradeDate && timeStop == other.timeStop;
    }
};

// Reads the three fields from each Python dict in list order; bp::extract throws if a value cannot
// be converted to the requested type.
std::vector<BarKey> keysOf(const bp::list& dicts) {
    std::vector<BarKey> keys;
    for (bp::ssize_t index = 0; index < bp::len(dicts); ++index) {
        const bp::object bar = dicts[index];
        keys.push_back(BarKey{bp::extract<std::string>(bar["symbol"]), bp::extract<int32_t>(bar["tradeDate"]),
                              bp::extract<int64_t>(bar["timeStop"])});
    }
    return keys;
}

// The peer's last `count` minute bars of the symbol, over the given days (oldest first).
std::vector<BarKey> expectedLast(const std::string& symbol, const std::vector<int32_t>& days, size_t count) {
    std::vector<BarKey> all;
    for (int32_t day : days) {
        for (const algo::KBar& bar : BarHostPeer::bars(symbol, day, 2, 1)) {
            all.push_back(BarKey{bar.symbol, bar.tradeDate, bar.timeStop});
        }
    }
    // Keeps only the tail of the days' bars joined oldest first: with count 3 and one day, that
    // day's last three bars. count must not exceed the total.
    return std::vector<BarKey>(all.end() - static_cast<std::ptrdiff_t>(count), all.end());
}

class CountDaysBarsTest : public BarQueryFixture {
protected:
    CountDaysBarsTest() : BarQueryFixture("countdaysbars") {}
};

TEST_F(CountDaysBarsTest, ACountWithinOneDayTakesTheEndDayAlone) {
    const bp::list bars = API2Py::getCountDaysBarsDF(20190103, 3, symbolList({kStock}), 0, kMinute, true);
    EXPECT_EQ(keysOf(bars), expectedLast(kStock, {20190103}, 3));
}

TEST_F(CountDaysBarsTest, AnEndDateOnAWeekendEndsOnTheTradingDayBefore) {
    // 2019-01-05 is a Saturday, so the count ends on Friday 2019-01-04.
    const bp::list bars = API2Py::getCountDaysBarsDF(20190105, 2, symbolList({kStock}), 0, kMinute, true);
    EXPECT_EQ(keysOf(bars), expectedLast(kStock, {20190104}, 2));
}

TEST_F(CountDaysBarsTest, ACountBeyondOneDayReachesIntoTheDaysBefore) {
    // perDay + 5 needs every bar of 2019-01-04 plus the last five of 2019-01-03, so the answer
    // must span two days in date order.
    const size_t perDay = BarHostPeer::bars(kStock, 20190104, 2, 1).size();
    ASSERT_GT(perDay, 0u);
    const bp::list bars =
        API2Py::getCountDaysBarsDF(20190104, static_cast<int32_t>(perDay + 5), symbolList({kStock}), 0, kMinute, true);
    EXPECT_EQ(keysOf(bars), expectedLast(kStock, {20190103, 20190104}, perDay + 5));
}

TEST_F(CountDaysBarsTest, SeveralSymbolsAreInterleavedByStopTime) {
    const std::vector<BarKey> keys =
        keysOf(API2Py::getCountDaysBarsDF(20190103, 2, symbolList({kStock, kOtherStock}), 0, kMinute, true));
    ASSERT_EQ(keys.size(), 4u);
    // Two symbols with two bars each: the first two entries share a stop time, one per symbol, and
    // the third comes strictly later.
    EXPECT_EQ(keys[0].timeStop, keys[1].timeStop);
    EXPECT_NE(keys[0].symbol, keys[1].symbol);
    EXPECT_LT(keys[1].timeStop, keys[2].timeStop);
}

TEST_F(CountDaysBarsTest, NothingIsAskedForNoSymbolOrNoCountAndAnUnknownSymbolFailsTheCall) {
    // An empty symbol list or a count of 0 gives an empty list.
    EXPECT_EQ(bp::len(API2Py::getCountDaysBarsDF(20190103, 3, bp::list(), 0, kMinute, true)), 0);
    EXPECT_EQ(bp::len(API2Py::getCountDaysBarsDF(20190103, 0, symbolList({kStock}), 0, kMinute, true)), 0);
    // More days than the calendar holds before the end day: no start day, no data.
    EXPECT_EQ(bp::len(API2Py::getCountDaysBarsDF(20190103, 1000000, symbolList({kStock}), 0, kMinute, true)), 0);
    // One unknown symbol fails the whole call with an exception naming it, even though the other
    // symbol is known.
    try {
        API2Py::getCountDaysBarsDF(20190103, 3, symbolList({kStock, "NOSUCH.CS"}), 0, kMinute, true);
        ADD_FAILURE() << "no error";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "symbol not exist: 'NOSUCH.CS'");
    }
}

}  // namespace
}  // namespace kolvex3test::count_days_bars
