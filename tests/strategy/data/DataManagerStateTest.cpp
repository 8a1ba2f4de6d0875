// The data manager's market and account state store: what the engine's handlers store and what
// Python reads back, the misses, and readers racing the I/O thread's bar writes.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/StrategyException.h"
#include "peers/FixtureData.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"

namespace {

using ryn::DataManager;

// Builds an account whose only balance is cash 10; the account test later reads totAssets back as
// 10 from the market record, so that cash is what the stored record reports as total assets.
algo::Account account(const std::string& id, const std::string& market) {
    algo::Account made;
    made.id = id;
    made.market = market;
    made.cash = 10;
    return made;
}

// The trade account doubles as the account id, so each call yields one position keyed by symbol
// and trade account; the tests tell positions apart by longQty alone.
algo::OverallPosition overall(const std::string& symbol, const std::string& tradeAccount, double longQty) {
    algo::OverallPosition made;
    made.symbol = symbol;
    made.tradeAccount = tradeAccount;
    made.accountId = tradeAccount;
    made.longQty = longQty;
    return made;
}

// Side 1 is the long leg and side 2 the short one; the tests read PS_LONG and PS_SHORT back from
// these two codes.
algo::SymbolPositionList sides(double longQty, double shortQty) {
    algo::SymbolPositionList made;
    made.longPosition.positionSide = 1;
    made.longPosition.posQty = longQty;
    made.shortPosition.positionSide = 2;
    made.shortPosition.posQty = shortQty;
    return made;
}

// Without requiresBars the barsRequire list stays empty, which setStrategyInfo rejects after
// storing. The analyzer param's JSON holds the integer n, so isIntAnalyseValue("alpha", "n") holds
// once the info is stored.
algo::StrategyInfo strategyInfo(bool requiresBars) {
    algo::StrategyInfo info;
    info.staticConf.id = "strategy-7";
    if (requiresBars) {
        algo::BarInterval oneMinute;
        oneMinute.barType = 2;
        oneMinute.interval = 1;
        info.staticConf.prepareData.barsRequire.push_back(oneMinute);
    }
    info.dynamicRun.id = "run-1";
    info.dynamicRun.overallPnL = 12;
    algo::AnalyzerParam param;
    param.customJson = "{\"n\": 5}";
    info.dynamicParam.analyzerParams["alpha"] = param;
    return info;
}

// The reference stores are loaded once for the whole suite. The DataManager singleton is reset
// before each test, so bars, accounts and positions never carry over between tests.
class DataManagerStateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kolvex3test::FixtureData::standard().loadStores(); }
    void SetUp() override {
        DataManager::resetInstance();
        manager = DataManager::getInstance();
    }
    std::shared_ptr<DataManager> manager;
};

// A second setBar for the same symbol replaces the first, so close reads 11. An unknown symbol is
// not an error: it yields an empty default record with zero close.
TEST_F(DataManagerStateTest, QuotesAndBarsAreStoredAsValueRecords) {
    algo::KBar bar;
    bar.symbol = "600000.CS";
    bar.close = 10.5;
    manager->setBar(bar);
    bar.close = 11;
    manager->setBar(bar);
    EXPECT_DOUBLE_EQ(manager->getRynBar("600000.CS").close, 11);

    const ryn::RynBar missing = manager->getRynBar("000001.CS");
    EXPECT_TRUE(missing.symbol.empty());
    EXPECT_EQ(missing.close, 0);
}

// Both accounts belong to CS, and the later one replaces the earlier. Symbol lookups go through
// the symbol's market, so 600000.CS finds "second". rb1901.CF fails because CF has no account, and
// NOPE.CS fails even though CS has one.
TEST_F(DataManagerStateTest, AccountsByMarketAndBySymbol) {
    manager->setAccount(account("first", "CS"));
    manager->setAccount(account("second", "CS"));
    EXPECT_EQ(manager->getAccountId("600000.CS"), "second");
    EXPECT_EQ(manager->getRynAccountBySymbol("600000.CS").id, "second");
    EXPECT_EQ(manager->getRynAccountByMarket("CS").id, "second");
    EXPECT_DOUBLE_EQ(manager->getRynAccountByMarket("CS").totAssets, 10);

    try {
        manager->getRynAccountByMarket("HK");
        FAIL() << "a market without an account";
    } catch (const ryn::StrategyException& e) {
        EXPECT_STREQ(e.what(), "market account not found! marketHK");
    }
    try {
        manager->getAccountId("rb1901.CF");
        FAIL() << "a symbol whose market has no account";
    } catch (const ryn::StrategyException& e) {
        EXPECT_STREQ(e.what(), "symbol account not found! symbol");
    }
    EXPECT_THROW(manager->getAccountId("NOPE.CS"), ryn::StrategyException);
}

// With an empty trade account the lookup returns account A, the lowest, not B, which was stored
// first. An unknown account or symbol yields an empty record. The visitor sees one position per
// symbol: 600000.CS sums to 1, not 3.
TEST_F(DataManagerStateTest, OverallPositionsPickTheLowestTradeAccount) {
    manager->setOverallPosition(overall("600000.CS", "B", 2));
    manager->setOverallPosition(overall("600000.CS", "A", 1));
    manager->setOverallPosition(overall("000001.CS", "C", 3));

    EXPECT_DOUBLE_EQ(manager->getRynOverallPosition("600000.CS", "").longQty, 1);
    EXPECT_DOUBLE_EQ(manager->getRynOverallPosition("600000.CS", "B").longQty, 2);
    EXPECT_TRUE(manager->getRynOverallPosition("600000.CS", "Z").symbol.empty());
    EXPECT_TRUE(manager->getRynOverallPosition("600519.CS", "").symbol.empty());

    std::map<std::string, double> visited;
    manager->getRynOverallPositions([&](const ryn::RynOverallPosition& position) {
        visited[position.symbol] += position.longQty;
    });
    EXPECT_EQ(visited, (std::map<std::string, double>{{"000001.CS", 3}, {"600000.CS", 1}}));
}

// A long of 0.0000005 counts as flat, as does a zero short. So 600000.CS keeps only its short of 3
// and 000001.CS only its long of 4, giving two records. Side 7 is answered with the short leg.
TEST_F(DataManagerStateTest, SymbolPositionsLeaveOutFlatSides) {
    algo::StrategyDynamicRun run;
    run.symbolPositionList["600000.CS"] = sides(0.0000005, 3);
    run.symbolPositionList["000001.CS"] = sides(4, 0);
    manager->setStrategyDynamicRun(run);

    const std::vector<ryn::RynSymbolPosition> held = manager->getRynSymbolPositions();
    ASSERT_EQ(held.size(), 2u);
    for (const ryn::RynSymbolPosition& position : held) {
        EXPECT_EQ(position.positionSide, position.posQty == 3 ? ryn::PS_SHORT : ryn::PS_LONG);
    }
    EXPECT_EQ(manager->getPositionSymbols(), (std::vector<std::string>{"000001.CS", "600000.CS"}));
    EXPECT_TRUE(manager->hasLongPosition("000001.CS"));
    EXPECT_FALSE(manager->hasLongPosition("600000.CS"));
    EXPECT_DOUBLE_EQ(manager->getRynSymbolPosition("600000.CS", 7).posQty, 3);
    EXPECT_TRUE(manager->getRynSymbolPosition("600519.CS", 1).symbol.empty());
}

// 600519.CS is in the reference data but holds no position, so a zero position comes back with its
// side normalised: 1 stays 1, while 2 and 7 both become 2. The two unknown-symbol errors carry
// different messages.
TEST_F(DataManagerStateTest, SymbolPositionOfAKnownSymbolWithoutPositions) {
    for (const int32_t side : {1, 2, 7}) {
        const algo::SymbolPosition position = manager->getSymbolPosition("600519.CS", side);
        EXPECT_EQ(position.positionSide, side == 1 ? 1 : 2) << side;
        EXPECT_EQ(position.posQty, 0);
    }
    try {
        manager->getSymbolPosition("NOPE.CS", 1);
        FAIL() << "an unknown symbol";
    } catch (const ryn::StrategyException& e) {
        EXPECT_STREQ(e.what(), "Invalid Symbol: 'NOPE.CS'");
    }
    try {
        manager->hasLongPosition("NOPE.CS");
        FAIL() << "an unknown symbol";
    } catch (const ryn::StrategyException& e) {
        EXPECT_STREQ(e.what(), "symbol not exist: 'NOPE.CS'");
    }
}

// The instruments come back sorted by symbol, so "a" is first although "b" was given first. The Ex
// update changes overallPnL and the positions it lists, but keeps state 3 and both instruments. A
// full set replaces the whole run.
TEST_F(DataManagerStateTest, PartialRunUpdateKeepsWhatItDoesNotList) {
    algo::StrategyDynamicRun full;
    full.state = 3;
    full.symbolPositionList["600000.CS"] = sides(1, 0);
    full.symbolPositionList["000001.CS"] = sides(2, 0);
    algo::Instrument second;
    second.symbol = "b";
    algo::Instrument first;
    first.symbol = "a";
    full.dynamicInsts = {second, first};
    manager->setStrategyDynamicRun(full);
    EXPECT_EQ(manager->getStrategyDynamicRun().dynamicInsts[0].symbol, "a");

    algo::StrategyDynamicRun partial;
    partial.state = 9;
    partial.overallPnL = 5;
    partial.symbolPositionList["000001.CS"] = sides(7, 0);
    manager->setStrategyDynamicRunEx(partial);
    algo::StrategyDynamicRun stored = manager->getStrategyDynamicRun();
    EXPECT_EQ(stored.state, 3);
    EXPECT_EQ(stored.dynamicInsts.size(), 2u);
    EXPECT_DOUBLE_EQ(stored.symbolPositionList["600000.CS"].longPosition.posQty, 1);
    EXPECT_DOUBLE_EQ(stored.symbolPositionList["000001.CS"].longPosition.posQty, 7);
    EXPECT_DOUBLE_EQ(manager->getRynSymbolPosition("000001.CS", 1).posQty, 7);
    EXPECT_DOUBLE_EQ(manager->getRynStrategyPnL().overallPnL, 5);

    algo::StrategyDynamicRun replacing;
    replacing.symbolPositionList["601360.CS"] = sides(1, 0);
    manager->setStrategyDynamicRun(replacing);
    stored = manager->getStrategyDynamicRun();
    EXPECT_EQ(stored.state, 0);
    EXPECT_EQ(stored.symbolPositionList.size(), 1u);
    // The value records of symbols the full update no longer lists stay.
    EXPECT_DOUBLE_EQ(manager->getRynSymbolPosition("000001.CS", 1).posQty, 7);
}

// The error code is -2, yet the static conf, dynamic run and analyzer params are already stored
// when the exception leaves.
TEST_F(DataManagerStateTest, StrategyInfoWithoutRequiredBarsThrowsAfterStoring) {
    try {
        manager->setStrategyInfo(strategyInfo(false));
        FAIL() << "no bars required";
    } catch (const ryn::StrategyException& e) {
        EXPECT_EQ(e.getErrCode(), -2);
        EXPECT_EQ(std::string(e.what()).rfind("Strategy no prepareData :", 0), 0u) << e.what();
    }
    EXPECT_EQ(ryn::StaticConfigManager::getInstance()->getStaticConf().id, "strategy-7");
    EXPECT_EQ(manager->getStrategyDynamicRun().id, "run-1");
    EXPECT_TRUE(manager->isIntAnalyseValue("alpha", "n"));
    // The PnL step comes after the check.
    EXPECT_TRUE(manager->getRynStrategyPnL().id.empty());
}

// Accounts for both markets are stored. Of the grouped positions, T1 (50) wins over T2 (100)
// because it is the lowest trade account, and the PnL record is taken from the dynamic run's id
// and overallPnL.
TEST_F(DataManagerStateTest, StartUpDataStoresAccountsPositionsAndValueRecords) {
    algo::StrategyInitInfo initInfo;
    initInfo.strategyInfo = strategyInfo(true);
    initInfo.strategyInfo.dynamicRun.symbolPositionList["600000.CS"] = sides(100, 0);
    initInfo.accounts = {account("acc-cs", "CS"), account("acc-cf", "CF")};
    initInfo.groupedOverallPositions["600000.CS"]["T2"] = overall("600000.CS", "T2", 100);
    initInfo.groupedOverallPositions["600000.CS"]["T1"] = overall("600000.CS", "T1", 50);
    manager->setStrategyInitInfo(initInfo);

    EXPECT_EQ(manager->getAccountId("rb1901.CF"), "acc-cf");
    EXPECT_DOUBLE_EQ(manager->getRynOverallPosition("600000.CS", "").longQty, 50);
    EXPECT_DOUBLE_EQ(manager->getRynSymbolPosition("600000.CS", 1).posQty, 100);
    EXPECT_EQ(manager->getRynStrategyPnL().id, "run-1");
    EXPECT_DOUBLE_EQ(manager->getRynStrategyPnL().overallPnL, 12);
}

// Bars arrive on the I/O thread while the interpreter's thread reads them (run under TSan);
// quotes are stored from a third thread at the same time.
TEST_F(DataManagerStateTest, BarWriterAndReadersOnTwoThreads) {
    // S1 is stored before the threads start, and the writer only ever rewrites S1 under the same
    // symbol. So every read in the loop below must see symbol S1, even while the map rehashes.
    algo::KBar first;
    first.symbol = "S1";
    manager->setBar(first);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        algo::KBar bar;
        algo::Quote quote;
        for (int round = 0; round < 2000; ++round) {
            bar.symbol = "S" + std::to_string(round % 50);  // new symbols rehash the map
            bar.close = round;
            manager->setBar(bar);
            quote.symbol = bar.symbol;
            manager->setQuote(quote);
        }
        done = true;
    });
    std::thread quoteWriter([&] {
        algo::Quote quote;
        for (int round = 0; round < 2000; ++round) {
            quote.symbol = "Q" + std::to_string(round % 50);
            quote.last = round;
            manager->setQuote(quote);
        }
    });
    // The do-while reads at least once, even if the writer has already finished.
    do {
        const ryn::RynBar bar = manager->getRynBar("S1");
        EXPECT_EQ(bar.symbol, "S1");
    } while (!done);
    writer.join();
    quoteWriter.join();
    // The last round is 1999, and 1999 % 50 = 49, so S49 holds close 1999 once the writer is
    // joined.
    EXPECT_EQ(manager->getRynBar("S49").close, 1999);
}

}  // namespace
