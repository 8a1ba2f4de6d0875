// The reference-data store, its process-wide manager and the Python-facing copy of a record.
#include "refdata/IRefData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/ENO.h"
#include "refdata/RefDataManager.h"
#include "refdata/ToRynRefData.h"

namespace {

// Only symbol, marketName and name are set and every other field keeps its default, so records
// that share a symbol can be told apart only by name.
algo::RefData record(const std::string& symbol, const std::string& marketName, const std::string& name = "") {
    algo::RefData refData;
    refData.symbol = symbol;
    refData.marketName = marketName;
    refData.name = name;
    return refData;
}

// Lookups on a store that was never filled: both getRefData overloads return
// ENO_REFDATA_SYMBOL_NOTFOUND, findRefData returns false, and neither output argument is changed.
TEST(IRefData, LookupsBeforeAnySetFail) {
    ryn::IRefData store;
    // The output is preset so that the later checks can show a failed lookup leaves it as it was.
    algo::RefData wire = record("kept.CS", "kept");
    ryn::RynRefData value;
    value.name = "kept";
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.getRefData("600000.CS", wire));
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.getRefData("600000.CS", value));
    EXPECT_FALSE(store.findRefData("600000.CS", wire));
    EXPECT_EQ("kept.CS", wire.symbol);
    EXPECT_EQ("kept", value.name);
}

// The second setRefData drops "old.CS" rather than merging with the first set. Of the two
// "600000.CS" records, the later one ("second") is what both lookup forms return.
TEST(IRefData, SetReplacesTheWholeSetAndTheLaterDuplicateWins) {
    ryn::IRefData store;
    store.setRefData({record("old.CS", "CS")});
    store.setRefData({record("600000.CS", "CS", "first"), record("rb1905.CF", "CF"),
                      record("600000.CS", "CS", "second")});

    // Both output types are checked because the wire record and the RynRefData copy come from
    // separate maps, as the update test shows.
    algo::RefData wire;
    ryn::RynRefData value;
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.getRefData("old.CS", wire));
    EXPECT_FALSE(store.findRefData("old.CS", wire));
    ASSERT_TRUE(store.findRefData("rb1905.CF", wire));
    EXPECT_EQ("CF", wire.marketName);
    ASSERT_EQ(ryn::ENO_SUCC, store.getRefData("600000.CS", wire));
    ASSERT_EQ(ryn::ENO_SUCC, store.getRefData("600000.CS", value));
    EXPECT_EQ("second", wire.name);
    EXPECT_EQ("second", value.name);
    // Exact keys only: no case folding, no product key.
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.getRefData("RB1905.CF", wire));

    // An empty list empties the store.
    store.setRefData({});
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.getRefData("600000.CS", wire));
}

// Filtering compares marketName exactly. "CS" matches two records and "CF" matches one, while
// lowercase "cs" and an unknown "HK" each give an empty vector.
TEST(IRefData, ByMarketNameIsExactAndCaseSensitive) {
    ryn::IRefData store;
    store.setRefData({record("600000.CS", "CS"), record("600001.CS", "CS"), record("rb1905.CF", "CF")});
    EXPECT_EQ(2u, store.getRefDataByMarketName("CS").size());
    EXPECT_EQ(1u, store.getRefDataByMarketName("CF").size());
    EXPECT_TRUE(store.getRefDataByMarketName("cs").empty());
    EXPECT_TRUE(store.getRefDataByMarketName("HK").empty());
}

// updateRefData changes only the algo::RefData map. After the update the wire lookup returns
// "after" while the RynRefData lookup still returns "before".
TEST(IRefData, UpdateChangesOnlyTheWireMap) {
    ryn::IRefData store;
    store.setRefData({record("600000.CS", "CS", "before"), record("RB.CF", "CF", "product")});

    EXPECT_EQ(ryn::ENO_SUCC, store.updateRefData(record("600000.CS", "CS", "after"), false));
    algo::RefData wire;
    ryn::RynRefData value;
    store.getRefData("600000.CS", wire);
    store.getRefData("600000.CS", value);
    EXPECT_EQ("after", wire.name);
    EXPECT_EQ("before", value.name);

    // A contract updates the record filed under its product key.
    EXPECT_EQ(ryn::ENO_SUCC, store.updateRefData(record("rb1905.CF", "CF", "contract"), false));
    // The record under the product key "RB.CF" was replaced whole, symbol included, so the lookup
    // by product key now returns the contract symbol.
    store.getRefData("RB.CF", wire);
    EXPECT_EQ("rb1905.CF", wire.symbol);

    // With the flag false, an unknown symbol is rejected and is not added.
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.updateRefData(record("600001.CS", "CS"), false));
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.getRefData("600001.CS", wire));
    // With the flag true, "noseparator" and "rb.CF" are still rejected with
    // ENO_REFDATA_SYMBOL_NOTFOUND.
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.updateRefData(record("noseparator", "CS"), true));
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.updateRefData(record("rb.CF", "CF"), true));

    // Added under its own symbol, to the wire map only.
    EXPECT_EQ(ryn::ENO_SUCC, store.updateRefData(record("if1901.CF", "CF", "added"), true));
    EXPECT_EQ(ryn::ENO_SUCC, store.getRefData("if1901.CF", wire));
    // The added record is not given a RynRefData copy, so this lookup still fails.
    EXPECT_EQ(ryn::ENO_REFDATA_SYMBOL_NOTFOUND, store.getRefData("if1901.CF", value));
}

// getInstance returns the same pointer on every call, so setRefData here replaces the contents
// seen by every caller in the process, including other suites.
TEST(RefDataManager, ForwardsToOneProcessWideStore) {
    ryn::RefDataManager* manager = ryn::RefDataManager::getInstance();
    EXPECT_EQ(manager, ryn::RefDataManager::getInstance());
    manager->setRefData({record("600000.CS", "CS", "stock")});
    algo::RefData wire;
    ryn::RynRefData value;
    EXPECT_EQ(ryn::ENO_SUCC, manager->getRefData("600000.CS", wire));
    EXPECT_EQ(ryn::ENO_SUCC, manager->getRefData("600000.CS", value));
    EXPECT_EQ("stock", value.name);
    EXPECT_EQ(1u, manager->getRefDataByMarketName("CS").size());
}

// Every field is copied as it is except valuePerUnit, a double that becomes an int32: 299.9 gives
// 299.
TEST(ToRynRefData, CopiesThePythonFieldsAndTruncatesValuePerUnit) {
    algo::RefData wire;
    wire.symbol = "rb1905.CF";
    wire.exchange = "SHFE";
    wire.marketName = "CF";
    wire.currency = "CNY";
    wire.lotSize = 10.0;
    wire.name = "rebar";
    wire.tplus = 1;
    wire.marginRate = 0.1;
    wire.shortSellable = false;
    wire.priceTick = 1.0;
    wire.exchSymbol = "rb1905";
    wire.isStandard = false;
    wire.tradeMarket = "CF";
    wire.listDate = 20180516;
    wire.lastTradeDate = 20190515;
    wire.productName = "RB";
    wire.valuePerUnit = 299.9;

    const ryn::RynRefData value = ryn::toRynRefData(wire);
    EXPECT_EQ("rb1905.CF", value.symbol);
    EXPECT_EQ("SHFE", value.exchange);
    EXPECT_EQ("CF", value.marketName);
    EXPECT_EQ("CNY", value.currency);
    EXPECT_EQ(10.0, value.lotSize);
    EXPECT_EQ("rebar", value.name);
    EXPECT_EQ(1, value.tplus);
    EXPECT_EQ(299, value.valuePerUnit);
    EXPECT_EQ(0.1, value.marginRate);
    EXPECT_FALSE(value.shortSellable);
    EXPECT_EQ(1.0, value.priceTick);
    EXPECT_EQ("rb1905", value.exchSymbol);
    EXPECT_FALSE(value.isStandard);
    EXPECT_EQ("CF", value.tradeMarket);
    EXPECT_EQ(20180516, value.listDate);
    EXPECT_EQ(20190515, value.lastTradeDate);
    EXPECT_EQ("RB", value.productName);

    // Edge cases for the double-to-int32 conversion. It truncates toward zero, so -0.5 gives 0 and
    // -7.9 gives -7 rather than -8. NaN gives 0, and ±1e12 clamps to the int32 limits.
    const struct {
        double wire;
        int32_t value;
    } units[] = {{-0.5, 0}, {-7.9, -7}, {std::nan(""), 0}, {1e12, std::numeric_limits<int32_t>::max()},
                 {-1e12, std::numeric_limits<int32_t>::min()}};
    for (const auto& unit : units) {
        wire.valuePerUnit = unit.wire;
        // Streaming unit.wire names the input that failed.
        EXPECT_EQ(unit.value, ryn::toRynRefData(wire).valuePerUnit) << unit.wire;
    }
}

}  // namespace
