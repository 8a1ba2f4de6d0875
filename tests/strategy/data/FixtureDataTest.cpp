// The shared fixture data set: the facts its header promises, as the process stores see them once
// the base data is loaded, and the base data surviving its compressed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "peers/FixtureData.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "strategy/store/CompressUtil.h"

namespace {

using kolvex3test::FixtureData;

class FixtureDataTest : public ::testing::Test {
protected:
    // Loads the standard data once per suite into the process stores (calendar, reference data,
    // listing checks) that every test reads.
    static void SetUpTestSuite() { FixtureData::standard().loadStores(); }
};

TEST_F(FixtureDataTest, CalendarHasThreeMonthsWithTheHolidays) {
    const FixtureData data = FixtureData::standard();
    EXPECT_EQ(data.tradingDays("CS").size(), 58u);  // 21 + 22 + 15
    // The stock and futures markets share one calendar, and each holiday below is closed in both.
    EXPECT_EQ(data.tradingDays("CS"), data.tradingDays("CF"));
    auto* calendar = ryn::MarketSessionManager::getInstance();
    EXPECT_TRUE(calendar->isTradingDay(20181203, "CS"));
    for (const int32_t holiday : {20190101, 20190204, 20190208}) {
        EXPECT_FALSE(calendar->isTradingDay(holiday, "CS")) << holiday;
        EXPECT_FALSE(calendar->isTradingDay(holiday, "CF")) << holiday;
    }
    EXPECT_FALSE(calendar->isTradingDay(20181208, "CS"));  // a Saturday
}

TEST_F(FixtureDataTest, ListingSuspensionAndSpecialTreatment) {
    auto* checks = ryn::ExFactorUtil::getInstance();
    // Listing runs through the last trade date 20190115 inclusive and ends the day after.
    EXPECT_TRUE(checks->isListed("600087.CS", 20190115));
    EXPECT_FALSE(checks->isListed("600087.CS", 20190116));
    EXPECT_TRUE(checks->isST("600087.CS", 20181203));
    EXPECT_FALSE(checks->isST("600000.CS", 20181203));
    // Suspension covers 20190110 and 20190111 only. 000001.CS trades again on 20190114.
    EXPECT_TRUE(checks->isSuspend("000001.CS", 20190110));
    EXPECT_TRUE(checks->isSuspend("000001.CS", 20190111));
    EXPECT_FALSE(checks->isSuspend("000001.CS", 20190114));
    EXPECT_FALSE(checks->isSuspend("600000.CS", 20190114));
}

TEST_F(FixtureDataTest, ReferenceDataOfProductsAndContracts) {
    auto* refData = ryn::RefDataManager::getInstance();
    std::vector<std::string> products;
    // The PRD market holds the three product records, sorted here because the store's order is not
    // fixed.
    for (const algo::RefData& product : refData->getRefDataByMarketName("PRD")) products.push_back(product.symbol);
    std::sort(products.begin(), products.end());
    EXPECT_EQ(products, (std::vector<std::string>{"CU.PRD", "IF.PRD", "RB.PRD"}));
    algo::RefData contract;
    // The contract symbol is lower case, while its productName is the upper-case "RB".
    ASSERT_EQ(refData->getRefData("rb1905.CF", contract), 0);
    EXPECT_EQ(contract.productName, "RB");
    EXPECT_EQ(contract.lastTradeDate, 20190515);
}

TEST_F(FixtureDataTest, FieldValuesFollowListingAndSuspension) {
    const FixtureData data = FixtureData::standard();
    // Daily values omit a symbol on its suspended days and after delisting. Other cells equal
    // fixture::dailyValue for the same field, symbol and day.
    const auto& pe = data.dailyValues.at("pe");
    EXPECT_EQ(pe.at(20190110).count("000001.CS"), 0u);  // suspended
    EXPECT_EQ(pe.at(20190114).count("000001.CS"), 1u);
    EXPECT_EQ(pe.at(20190116).count("600087.CS"), 0u);  // delisted
    EXPECT_DOUBLE_EQ(pe.at(20190114).at("600000.CS"), kolvex3test::fixture::dailyValue("pe", "600000.CS", 20190114));
    EXPECT_EQ(data.dailyValues.at("open_interest").at(20190114).count("rb1905.CF"), 1u);
    // 600519.CS has no top_holders rows. net_profit holds one entry per stock symbol, and dividend
    // one frame for 600000.CS.
    EXPECT_EQ(data.dailyTableRows.at("top_holders").at(20190114).count("600519.CS"), 0u);
    EXPECT_EQ(data.seasonFields.at("net_profit").size(), kolvex3test::fixture::stockSymbols().size());
    EXPECT_EQ(data.seasonTables.at("dividend").at("600000.CS").frames.size(), 1u);
    EXPECT_EQ(data.factor("top_holders").type, kolvex3test::fixture::kDailyTableFieldKind);
}

TEST_F(FixtureDataTest, CompressedBaseDecodesToTheSameRecord) {
    const FixtureData data = FixtureData::standard();
    algo::DataBase decoded;
    // The compressed base decodes (format 2) to a record equal to data.base, including its version
    // map.
    ASSERT_TRUE(ryn::CompressUtil::uncompressAndBinToObj(2, data.compressedBase(), decoded));
    EXPECT_EQ(decoded, data.base);
    EXPECT_EQ(decoded.versions.at("BAR"), "v1");
    EXPECT_EQ(data.baseRspBin().version, kolvex3test::fixture::kBaseVersion);
}

}  // namespace
