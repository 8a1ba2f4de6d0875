// Table-field queries of the data-host client against the stand-in data host: a daily table
// field's rows fetched and read back with their column kinds, a symbol without rows, a season
// table row stamped with the asked day, the count and range queries across the holiday, and the
// date checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "support/DataProxyFieldsFixture.h"

namespace kolvex3test::data_proxy_table_queries {
namespace {

constexpr int32_t kDay = 20190102;

std::vector<int32_t> rowDates(const algo::TableField& table) {
    std::vector<int32_t> dates;
    for (const algo::FieldFrame& row : table.frames) dates.push_back(row.tradeDate);
    return dates;
}

class DataProxyTableQueries : public DataProxyFieldsFixture {};

TEST_F(DataProxyTableQueries, DailyTableRowCarriesItsColumnsAndCells) {
    algo::TableFieldInfo description;
    algo::TableField table;
    _proxy->getTableFieldOneDay("600000.CS", "top_holders", kDay, description, table);
    // The description comes from the field's definition: holder (string), ratio (double), rank (int).
    ASSERT_EQ(description.fieldInfo.size(), 3u);
    EXPECT_EQ(description.fieldInfo[0].name, "holder");
    EXPECT_EQ(description.fieldInfo[0].type, fixture::kStringColumn);
    EXPECT_EQ(description.fieldInfo[1].type, fixture::kDoubleColumn);
    EXPECT_EQ(description.fieldInfo[2].type, fixture::kIntColumn);
    EXPECT_EQ(table.fieldInfo, description.fieldInfo);

    ASSERT_EQ(table.frames.size(), 1u);
    const algo::FieldFrame& row = table.frames[0];
    EXPECT_EQ(row.tradeDate, kDay);
    ASSERT_EQ(row.values.size(), 3u);
    EXPECT_EQ(row.values[0].stringValues, std::vector<std::string>{"holder of 600000.CS"});
    EXPECT_EQ(row.values[1].doubleValues, std::vector<double>{fixture::dailyValue("top_holders", "600000.CS", kDay)});
    EXPECT_EQ(row.values[2].intValues, std::vector<int32_t>{1});
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_TABLE_FIELD_REQ), 1);

    // Read from the store the second time.
    algo::TableField again;
    _proxy->getTableFieldOneDay("600000.CS", "top_holders", kDay, description, again);
    EXPECT_EQ(again, table);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_TABLE_FIELD_REQ), 1);
}

TEST_F(DataProxyTableQueries, SymbolStoredWithoutCellsGivesNoRowAndIsNotAskedAgain) {
    // 600519.CS has no rows at the data host: fetched beside another symbol it is stored empty.
    ASSERT_EQ(_proxy->fetchDailyTableField({"600000.CS", "600519.CS"}, kDay, "top_holders"), 0);
    algo::TableFieldInfo description;
    algo::TableField table;
    _proxy->getTableFieldOneDay("600519.CS", "top_holders", kDay, description, table);
    EXPECT_TRUE(table.frames.empty());
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_TABLE_FIELD_REQ), 1);
}

TEST_F(DataProxyTableQueries, SeasonTableRowIsStampedWithTheAskedDay) {
    algo::TableFieldInfo description;
    algo::TableField table;
    _proxy->getTableFieldOneDay("600000.CS", "dividend", kDay, description, table);
    ASSERT_EQ(table.frames.size(), 1u);
    EXPECT_EQ(table.frames[0].tradeDate, kDay);
    EXPECT_EQ(table.frames[0].values[1].intValues, std::vector<int32_t>{20181228});
    // The cached row keeps its own date.
    EXPECT_EQ(_proxy->getSeasonTableField("600000.CS", "dividend").frames.at(0).tradeDate, 20181220);

    algo::TableField before;
    _proxy->getTableFieldOneDay("600000.CS", "dividend", 20181219, description, before);
    EXPECT_TRUE(before.frames.empty());
}

TEST_F(DataProxyTableQueries, CountAndRangeGiveOneRowPerTradingDay) {
    algo::TableFieldInfo description;
    algo::TableField counted;
    _proxy->getTableFieldCountDays("600000.CS", "top_holders", 20190103, 3, description, counted);
    EXPECT_EQ(rowDates(counted), (std::vector<int32_t>{20181231, 20190102, 20190103}));

    algo::TableField ranged;
    _proxy->getTableFieldRangeDays("600000.CS", "dividend", 20181228, 20190103, description, ranged);
    EXPECT_EQ(rowDates(ranged), (std::vector<int32_t>{20181228, 20181231, 20190102, 20190103}));
}

TEST_F(DataProxyTableQueries, GivenColumnsAreKeptAndDatesAreChecked) {
    algo::TableFieldInfo description;
    algo::FieldInfo only;
    only.name = "mine";
    description.fieldInfo = {only};
    algo::TableField table;
    _proxy->getTableFieldOneDay("600000.CS", "top_holders", kDay, description, table);
    EXPECT_EQ(table.fieldInfo, description.fieldInfo);

    _owner.setDataInterfaceMode(false);  // the bounds pass; nothing stored, nothing found
    _proxy->getTableFieldOneDay("600000.CS", "top_holders", 20050101, description, table);
    _proxy->getTableFieldOneDay("600000.CS", "top_holders", 29991231, description, table);
    EXPECT_EQ(table.frames.size(), 1u);
    for (const int32_t day : {20050100, 29991232}) {
        try {
            _proxy->getTableFieldOneDay("600000.CS", "top_holders", day, description, table);
            ADD_FAILURE() << "no exception for " << day;
        } catch (const ryn::StrategyException& error) {
            EXPECT_EQ(std::string(error.what()), "tradeDate invalid:" + std::to_string(day));
        }
    }
    EXPECT_THROW(_proxy->getTableFieldCountDays("600000.CS", "top_holders", kDay, 0, description, table),
                 ryn::StrategyException);
    EXPECT_THROW(_proxy->getTableFieldRangeDays("600000.CS", "top_holders", kDay, 20181231, description, table),
                 ryn::StrategyException);
}

}  // namespace
}  // namespace kolvex3test::data_proxy_table_queries
