// History bars aligned to the bar slots of the shared fixture's stock calendar, the symbol-bound
// calendar questions and the field type, answered by the data manager.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/DateUtil.h"
#include "common/StrategyException.h"
#include "peers/FixtureData.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/FactorManager.h"

namespace {

using ryn::DataManager;
using ryn::RynBar;

constexpr int32_t kDay = 20190102;
const char* const kStock = "600000.CS";
const char* const kSuspendedStock = "000001.CS";  // suspended 2019-01-10 and 2019-01-11

// Builds a millisecond timestamp from the day's start, as dateStrToMs gives it, plus the hours and
// minutes. For example, at(kDay, 10, 3) is that start plus (36000 + 180) * 1000 = 36,180,000 ms.
int64_t at(int32_t date, int64_t hours, int64_t minutes) {
    return ryn::DateUtil::dateStrToMs(std::to_string(date)) + (hours * 3600 + minutes * 60) * 1000;
}

// Gives a one-minute bar of kStock, flat at `close`, with a preClose of 9.5 and non-zero volume
// and turnover. A filler copied from it can then be told apart by its zeroed volume fields and its
// own stop time.
RynBar minuteBar(int64_t stop, double close) {
    RynBar bar;
    bar.symbol = kStock;
    bar.tradeDate = kDay;
    bar.timeStop = stop;
    bar.timeSpan = 60;
    bar.open = bar.high = bar.low = bar.close = close;
    bar.preClose = 9.5;
    bar.volume = bar.totalVolume = 5;
    bar.turnover = bar.totalTurnover = 50;
    // The text is derived from the stop, so the last check of the first test can compare a real
    // bar's text as it passes through.
    bar.timeStr = ryn::DateUtil::msToStamp(stop);
    return bar;
}

class DataManagerHistoryTest : public ::testing::Test {
protected:
    // Loads the standard fixture's stores and hands its factors to the factor manager once for the
    // whole suite, before any test runs.
    static void SetUpTestSuite() {
        const kolvex3test::FixtureData data = kolvex3test::FixtureData::standard();
        data.loadStores();
        ryn::FactorManager::getInstance()->setFactors(data.base.factors);
    }
    // Each test gets a new data manager from resetInstance, so nothing an earlier test left on the
    // old instance carries over.
    void SetUp() override {
        DataManager::resetInstance();
        manager = DataManager::getInstance();
    }

    // The stop times of the filled bars, oldest first, and which of them are fillers.
    struct Shape {
        std::vector<int64_t> stops;
        std::vector<bool> fillers;
    };
    // Runs fillHistoryBars for kStock with 60 s bars and reduces the result to what the cases
    // compare: the stop times in returned order, and the isSuspended flag that marks a filled-in
    // bar.
    Shape fill(const std::vector<RynBar>& bars, int64_t endTime, int32_t count, bool includeLatest) {
        Shape shape;
        for (const RynBar& bar : manager->fillHistoryBars(bars, kStock, 60, endTime, count, includeLatest)) {
            shape.stops.push_back(bar.timeStop);
            shape.fillers.push_back(bar.isSuspended);
        }
        return shape;
    }

    std::shared_ptr<DataManager> manager;
};

TEST_F(DataManagerHistoryTest, BarsAreAlignedToTheSlots) {
    const RynBar ten = minuteBar(at(kDay, 10, 0), 10.0);
    const RynBar tenThree = minuteBar(at(kDay, 10, 3), 13.0);
    // With a count of 4 and this end time, the slots are the minute stops 10:00, 10:01, 10:02 and
    // 10:03, counted back from the end.
    const int64_t endTime = at(kDay, 10, 3);
    const struct Case {
        const char* name;
        std::vector<RynBar> bars;
        int32_t count;
        std::vector<int64_t> stops;
        std::vector<bool> fillers;
    } cases[] = {
        {"gaps filled from the older bar", {ten, tenThree}, 4,
         {at(kDay, 10, 0), at(kDay, 10, 1), at(kDay, 10, 2), at(kDay, 10, 3)}, {false, true, true, false}},
        {"newer slots filled from the newest bar", {ten}, 4,
         {at(kDay, 10, 0), at(kDay, 10, 1), at(kDay, 10, 2), at(kDay, 10, 3)}, {false, true, true, true}},
        {"a bar older than every slot: only fillers", {minuteBar(at(kDay, 9, 40), 9.0)}, 4,
         {at(kDay, 10, 0), at(kDay, 10, 1), at(kDay, 10, 2), at(kDay, 10, 3)}, {true, true, true, true}},
        {"older slots than the oldest bar stay empty", {minuteBar(at(kDay, 10, 1), 11.0)}, 5,
         {at(kDay, 10, 1), at(kDay, 10, 2), at(kDay, 10, 3)}, {false, true, true}},
    };
    // For example, in the first case 10:01 and 10:02 have no bar and copy the 10:00 bar before
    // them, while both real bars keep their slots. In the last case a count of 5 would reach back
    // to 09:59, but slots older than the 10:01 bar are dropped, leaving three. A bar at 09:40 lies
    // outside every slot and only seeds the four fillers.
    for (const Case& c : cases) {
        const Shape shape = fill(c.bars, endTime, c.count, false);
        EXPECT_EQ(shape.stops, c.stops) << c.name;
        EXPECT_EQ(shape.fillers, c.fillers) << c.name;
    }

    // A filler is the bar flat at its close, without volume, with its own stop time as text.
    const std::vector<RynBar> filled = manager->fillHistoryBars({ten, tenThree}, kStock, 60, endTime, 4, false);
    ASSERT_EQ(filled.size(), 4u);
    // The 10:01 slot, filled from the 10:00 bar, so every price is that bar's close of 10.0 and
    // preClose is carried over.
    const RynBar& filler = filled[1];
    EXPECT_EQ(filler.tradeDate, kDay);
    EXPECT_EQ(filler.timeStr, ryn::DateUtil::msToStamp(at(kDay, 10, 1)));
    EXPECT_DOUBLE_EQ(filler.open, 10.0);
    EXPECT_DOUBLE_EQ(filler.high, 10.0);
    EXPECT_DOUBLE_EQ(filler.low, 10.0);
    EXPECT_DOUBLE_EQ(filler.preClose, 9.5);
    // Summing the four quantities catches any one of them left non-zero.
    EXPECT_EQ(filler.volume + filler.turnover + filler.totalVolume + filler.totalTurnover, 0.0);
    EXPECT_EQ(filled[3].timeStr, tenThree.timeStr);
}

TEST_F(DataManagerHistoryTest, TheCurrentBarComesLastAndUsesNoSlot) {
    const RynBar current = minuteBar(at(kDay, 10, 4), 14.0);  // unfinished, after the end time
    // With a count of 3 the slots are 10:01 to 10:03. The 10:01 slot is older than the oldest bar
    // and is dropped, 10:02 is real, and 10:03 is a filler. The unfinished 10:04 bar, passed with
    // includeLatest, is appended after the slots instead of taking one.
    const Shape shape = fill({minuteBar(at(kDay, 10, 2), 12.0), current}, at(kDay, 10, 3), 3, true);
    EXPECT_EQ(shape.stops, (std::vector<int64_t>{at(kDay, 10, 2), at(kDay, 10, 3), at(kDay, 10, 4)}));
    EXPECT_EQ(shape.fillers, (std::vector<bool>{false, true, false}));
}

TEST_F(DataManagerHistoryTest, CountsAreChecked) {
    const RynBar ten = minuteBar(at(kDay, 10, 0), 10.0);
    try {
        manager->fillHistoryBars({ten}, kStock, 60, at(kDay, 10, 3), -1, false);
        FAIL() << "a negative count";
    } catch (const ryn::StrategyException& e) {
        EXPECT_STREQ(e.what(), "error count, need positive!!");
    }
    // A count of 0 throws when there are bars to fill. With no bars, the call returns an empty
    // list even for a count of 0.
    EXPECT_THROW(manager->fillHistoryBars({ten}, kStock, 60, at(kDay, 10, 3), 0, false), ryn::StrategyException);
    EXPECT_TRUE(manager->fillHistoryBars(std::vector<RynBar>{}, kStock, 60, at(kDay, 10, 3), 0, false).empty());
}

TEST_F(DataManagerHistoryTest, SymbolCalendarQueries) {
    // A span from a day to itself counts 1, so both ends are included.
    EXPECT_EQ(DataManager::getTradeDayInterval(kStock, kDay, kDay, false), 1);
    EXPECT_EQ(DataManager::getTradeDayInterval(kStock, 20041231, kDay, false), -1);
    // With the later date first, the span counts 4 trading days. Skipping the two suspended days
    // leaves 2.
    EXPECT_EQ(DataManager::getTradeDayInterval(kSuspendedStock, 20190114, 20190109, false), 4);
    EXPECT_EQ(DataManager::getTradeDayInterval(kSuspendedStock, 20190114, 20190109, true), 2);

    // For an n of 1, a trading date answers with itself and a weekend date with the trading day
    // before it. An n of 0 gives -1. With skipSuspended, the suspended days are passed over, so
    // the walk lands before them.
    const struct {
        const char* symbol;
        int32_t date;
        int32_t n;
        bool skipSuspended;
        int32_t expected;
    } previous[] = {
        {kStock, 20190103, 1, false, 20190103},        {kStock, 20190105, 1, false, 20190104},  // a Saturday
        {kStock, 20190103, 3, false, 20181231},        {kStock, 20190103, 0, false, -1},
        {kSuspendedStock, 20190111, 1, false, 20190111}, {kSuspendedStock, 20190111, 1, true, 20190109},
        {kSuspendedStock, 20190114, 2, true, 20190109},  {kSuspendedStock, 20190114, 0, true, -1},
    };
    for (const auto& c : previous) {
        EXPECT_EQ(DataManager::getPrevTradeDateBySymbol(c.symbol, c.date, c.n, c.skipSuspended), c.expected)
            << c.symbol << " " << c.date << " n=" << c.n << " skip=" << c.skipSuspended;
    }

    EXPECT_TRUE(DataManager::isST("600087.CS", kDay));
    EXPECT_FALSE(DataManager::isST(kStock, kDay));
    EXPECT_TRUE(DataManager::isSuspend(kSuspendedStock, 20190110));
    EXPECT_TRUE(DataManager::isListed(kStock, kDay));
    EXPECT_TRUE(DataManager::isNotTradingDay(kStock, 20190101));
    // Each query for an unknown symbol must throw StrategyException naming the symbol in quotes.
    // The ADD_FAILURE line runs only if a query returns normally.
    for (const auto& query : std::vector<std::function<void()>>{
             [] { DataManager::isST("NOPE.CS", kDay); }, [] { DataManager::getTradeDayInterval("NOPE.CS", kDay, kDay, false); },
             [] { DataManager::getPrevTradeDateBySymbol("NOPE.CS", kDay, 1, true); }}) {
        try {
            query();
            ADD_FAILURE() << "an unknown symbol";
        } catch (const ryn::StrategyException& e) {
            EXPECT_STREQ(e.what(), "symbol not exist: 'NOPE.CS'");
        }
    }
}

TEST_F(DataManagerHistoryTest, FieldDataTypes) {
    // Field names map to series or table kinds, and a name the manager doesn't know gives
    // UNKNOWN_FIELD instead of an exception.
    EXPECT_EQ(DataManager::getFieldDataType("nope"), DataManager::UNKNOWN_FIELD);
    EXPECT_EQ(DataManager::getFieldDataType("pe"), DataManager::SERIES_FIELD);
    EXPECT_EQ(DataManager::getFieldDataType("net_profit"), DataManager::SERIES_FIELD);
    EXPECT_EQ(DataManager::getFieldDataType("top_holders"), DataManager::TABLE_FIELD);
    EXPECT_EQ(DataManager::getFieldDataType("dividend"), DataManager::TABLE_FIELD);
}

}  // namespace
