// Symbol pools, required bars, match dates and the back-test range, on the shared fixture's
// reference data and calendar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "peers/FixtureData.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"

namespace kolvex3test::data_manager_symbol_pool {
namespace {

using ryn::DataManager;
using ryn::StaticConfigManager;

// Reports tradeDate to the manager. It records the sets and symbols passed to setStrategyData,
// copies the preset answer into the reply and returns code, so a test can steer both the server's
// reply and its success.
class EngineStandIn : public ryn::StrategyEngineLink {
public:
    void exitStrategy(int32_t, bool) override {}
    void sendCustomMsg(const std::string&, int32_t) override {}
    int32_t getTradeDate() const override { return tradeDate; }
    int32_t setStrategyData(const std::set<std::string>& symbolSets, const std::set<std::string>& symbols,
                            algo::StrategyDataSetRsp& reply) override {
        askedSets = symbolSets;
        askedSymbols = symbols;
        reply = answer;
        return code;
    }
    int32_t tradeDate = 20190102;
    int32_t code = 0;
    algo::StrategyDataSetRsp answer;
    std::set<std::string> askedSets;
    std::set<std::string> askedSymbols;
};

// The suite adds CF.SET, a set whose trade market is CF, to the standard fixture before loading
// the stores. The night-trading check treats a pool naming it as futures.
class DataManagerSymbolPoolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kolvex3test::FixtureData data = kolvex3test::FixtureData::standard();
        algo::RefData futuresSet;
        futuresSet.symbol = "CF.SET";
        futuresSet.marketName = "SET";
        futuresSet.tradeMarket = "CF";
        data.base.refDatas.push_back(futuresSet);
        data.loadStores();
    }
    // Each test starts from fresh singletons with the POOLSR instance id. The tests run it as a
    // live run and switch to ids such as POOLBI for back-tests.
    void SetUp() override {
        StaticConfigManager::resetInstance();
        DataManager::resetInstance();
        manager = DataManager::getInstance();
        config = StaticConfigManager::getInstance();
        config->setInstanceId("POOLSR");  // a live run
    }
    // Writes the pre-market time, in seconds of the day, into prepareData.mstClockSec under
    // PRE_MARKET_CLOCK_KEY. setSymbolPool refuses to run until this entry exists.
    void setBeforeOpen(int64_t seconds) {
        config->updateStaticConf([&](algo::StrategyStaticConf& conf) {
            conf.prepareData.mstClockSec[StaticConfigManager::PRE_MARKET_CLOCK_KEY] = seconds;
        });
    }
    // The console output of one setSymbolPool call.
    std::string poolConsole(const std::vector<std::string>& sets, const std::vector<std::string>& symbols) {
        testing::internal::CaptureStdout();
        manager->setSymbolPool(sets, symbols, "");
        return testing::internal::GetCapturedStdout();
    }
    // Returns the StrategyException's message, or "" when the call succeeds. Exceptions of any
    // other type propagate and fail the test.
    static std::string errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const ryn::StrategyException& e) {
            return e.what();
        }
        return "";
    }

    std::shared_ptr<DataManager> manager;
    std::shared_ptr<StaticConfigManager> config;
};

const char* const kNightWarning = "WARNING! future has night trading";

// The cases bracket both edges. 54000 (15:00:00) warns and 54001 does not; 75599 does not warn and
// 75600 (21:00:00) does. So a futures symbol warns when the pre-market time is at or before 15:00
// or at 21:00 and later.
TEST_F(DataManagerSymbolPoolTest, NightTradingWarningDependsOnThePreMarketTime) {
    struct Case {
        int64_t seconds;
        bool warns;
    };
    const Case cases[] = {{8 * 3600 + 50 * 60, true}, {54000, true},          {54001, false},
                          {15 * 3600 + 60, false},    {20 * 3600 + 59 * 60, false}, {75599, false},
                          {21 * 3600, true}};
    for (const Case& c : cases) {
        setBeforeOpen(c.seconds);
        EXPECT_EQ(poolConsole({}, {"rb1901.CF"}).find(kNightWarning) != std::string::npos, c.warns) << c.seconds;
    }
    setBeforeOpen(8 * 3600);
    EXPECT_EQ(poolConsole({"CF.SET"}, {}).find(kNightWarning) != std::string::npos, true) << "CF.SET is futures";
    EXPECT_EQ(poolConsole({"RB.PRD"}, {}).find(kNightWarning) != std::string::npos, true) << "products are futures";
    EXPECT_EQ(poolConsole({"000300.SET"}, {"600000.CS"}), "") << "a stock pool never warns";

    config->setInstanceId("POOLBI");
    EXPECT_EQ(poolConsole({}, {"rb1901.CF"}), "") << "no warning in a back-test";
}

// The pre-market time is checked first, then the blank pool, then unknown sets, then unknown
// symbols. After all these failures no instruments are stored.
TEST_F(DataManagerSymbolPoolTest, PoolChecks) {
    EXPECT_EQ(errorOf([&] { manager->setSymbolPool({}, {"600000.CS"}, ""); }), "before market open is not setting !");
    setBeforeOpen(9 * 3600);
    EXPECT_EQ(errorOf([&] { manager->setSymbolPool({}, {}, ""); }),
              "'symbols' and 'symbol_sets' can not be blank at the same time!");
    EXPECT_EQ(errorOf([&] { manager->setSymbolPool({"NOPE.SET"}, {}, ""); }),
              "unsupport symbol_sets !symbol_sets: 'NOPE.SET'");
    EXPECT_EQ(errorOf([&] { manager->setSymbolPool({}, {"600000.CS", "NOPE.CS"}, ""); }),
              "unsupport symbol !symbol: 'NOPE.CS'");
    EXPECT_TRUE(config->getStaticConf().instruments.empty());
}

// In data-session mode the pool skips validation, so NOPE.SET is accepted and instruments keep
// their given order ("b" first). An all-empty call clears both lists instead of throwing.
TEST_F(DataManagerSymbolPoolTest, DataSessionStoresThePoolUnchecked) {
    manager->setDataSessionMode(true);
    manager->setSymbolPool({"NOPE.SET"}, {"b", "a"}, "");
    algo::StrategyStaticConf conf = config->getStaticConf();
    EXPECT_EQ(conf.instSet, (std::vector<std::string>{"NOPE.SET"}));
    ASSERT_EQ(conf.instruments.size(), 2u);
    EXPECT_EQ(conf.instruments[0].symbol, "b");
    manager->setSymbolPool({}, {}, "");
    conf = config->getStaticConf();
    EXPECT_TRUE(conf.instSet.empty());
    EXPECT_TRUE(conf.instruments.empty());
}

// The request holds the union of every analyzer's symbols and sets as std::sets, so 600000.CS is
// sent once. The stored conf takes the server's answer, keeping its instrument order.
TEST_F(DataManagerSymbolPoolTest, RemotePoolIsStoredFromTheServersAnswer) {
    config->setSymbols("alpha", {"600000.CS", "000001.CS"});
    config->setSymbols("beta", {"600000.CS"});
    config->setSymbolSets("beta", {"000300.SET"});
    EngineStandIn* engine = nullptr;
    auto held = std::make_shared<EngineStandIn>();
    engine = held.get();
    engine->answer.instset = {"000300.SET"};
    engine->answer.symbols = {"600000.CS", "000001.CS"};
    engine->answer.markets = {"CS"};

    manager->setSymbolPoolRemote();  // no engine yet: logged, nothing stored
    EXPECT_TRUE(config->getStaticConf().markets.empty());

    manager->setStrategyProxy(held);
    manager->setSymbolPoolRemote();
    EXPECT_EQ(engine->askedSymbols, (std::set<std::string>{"000001.CS", "600000.CS"}));
    EXPECT_EQ(engine->askedSets, (std::set<std::string>{"000300.SET"}));
    const algo::StrategyStaticConf conf = config->getStaticConf();
    EXPECT_EQ(conf.markets, (std::vector<std::string>{"CS"}));
    EXPECT_EQ(conf.instSet, (std::vector<std::string>{"000300.SET"}));
    ASSERT_EQ(conf.instruments.size(), 2u);
    EXPECT_EQ(conf.instruments[1].symbol, "000001.CS");

    // A nonzero return code is rethrown with that code as the exception's error code.
    engine->code = 1;
    try {
        manager->setSymbolPoolRemote();
        FAIL() << "a refused registration";
    } catch (const ryn::StrategyException& e) {
        EXPECT_EQ(e.getErrCode(), 1);
        EXPECT_EQ(std::string(e.what()).rfind("set symbol pool failed!msg=", 0), 0u) << e.what();
    }
}

// With no analyzer symbols or sets configured, the remote registration is refused before any
// engine is asked.
TEST_F(DataManagerSymbolPoolTest, EmptyRemotePoolIsRefused) {
    EXPECT_EQ(errorOf([&] { manager->setSymbolPoolRemote(); }), "Please set right symbol pool to prepare data!");
}

// The duplicate (2, 5) keeps the larger prepare count, 3, not the later 2, and the list is sorted
// by barType. isInRequireBars takes seconds: 300 matches (2, 5), 86400 matches (0, 1) and 60
// matches neither.
TEST_F(DataManagerSymbolPoolTest, RequiredBarIntervalsKeepTheLargerCountAndSortByType) {
    manager->addBarInterval(2, 5, 3);
    manager->addBarInterval(2, 5, 2);
    manager->addBarInterval(0, 1, 1);
    const std::vector<algo::BarInterval> required = manager->getRequireBars();
    ASSERT_EQ(required.size(), 2u);
    EXPECT_EQ(required[0].barType, 0);
    EXPECT_EQ(required[0].interval, 1);
    EXPECT_EQ(required[0].prepareTradeDate, 1);
    EXPECT_EQ(required[1].barType, 2);
    EXPECT_EQ(required[1].interval, 5);
    EXPECT_EQ(required[1].prepareTradeDate, 3);
    EXPECT_TRUE(manager->isInRequireBars(300));
    EXPECT_TRUE(manager->isInRequireBars(86400));
    EXPECT_FALSE(manager->isInRequireBars(60));
}

// Edges tested: (2, 4) is refused and (2, 5) accepted; types 0 and 3 with interval 1 are accepted,
// and (4, 100) is refused. The seconds overload accepts 300 but not 299.
TEST_F(DataManagerSymbolPoolTest, TimingBarsNeedFiveMinutes) {
    struct Case {
        int32_t barType;
        int32_t interval;
        bool supported;
    };
    const Case cases[] = {{2, 4, false}, {2, 5, true}, {0, 1, true}, {3, 1, true}, {4, 100, false}};
    for (const Case& c : cases) {
        algo::BarInterval interval;
        interval.barType = c.barType;
        interval.interval = c.interval;
        EXPECT_EQ(DataManager::supportTimingBar(interval), c.supported) << c.barType << "/" << c.interval;
    }
    EXPECT_TRUE(DataManager::supportTimingBar(int64_t{300}));
    EXPECT_FALSE(DataManager::supportTimingBar(int64_t{299}));
}

// Match dates come from the CS calendar over the back-test range; with period "w" and index 1 that
// is each week's first trading day. An invalid period (lowercase "d", unknown "X", index 0) is
// only logged, and the earlier dates remain. "D" needs no reload: 20190103 matches at once.
TEST_F(DataManagerSymbolPoolTest, MatchDatesOfThePeriod) {
    config->setInstanceId("MATCHBI");
    config->setBTStartDate(20190101);
    config->setBTEndDate(20190131);
    config->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.markets = {"CS"}; });

    config->setMatchPeriod({"w", 1});
    manager->reloadMatchDates();
    // First trading day of each week of January 2019 (the 1st is a holiday).
    for (const int32_t date : {20190102, 20190107, 20190114, 20190121, 20190128}) {
        EXPECT_TRUE(manager->isMatchDate(date)) << date;
    }
    EXPECT_FALSE(manager->isMatchDate(20190103));

    struct Invalid {
        ryn::MatchPeriod period;
        const char* line;
    };
    for (const Invalid& invalid : {Invalid{{"d", 1}, "invalid period parameter: 'd'"},
                                   Invalid{{"X", 1}, "invalid period parameter: 'X'"},
                                   Invalid{{"W", 0}, "invalid period parameter: 'W'|index=0"}}) {
        config->setMatchPeriod(invalid.period);
        testing::internal::CaptureStdout();
        manager->reloadMatchDates();
        EXPECT_NE(testing::internal::GetCapturedStdout().find(invalid.line), std::string::npos) << invalid.line;
        config->setMatchPeriod({"W", 1});
        EXPECT_TRUE(manager->isMatchDate(20190107)) << "the previous dates stay";
        EXPECT_FALSE(manager->isMatchDate(20190103));
    }
    config->setMatchPeriod({"D", 1});
    EXPECT_TRUE(manager->isMatchDate(20190103));
}

// In a live run the range starts at the engine's trade date. With "M" and index -1, 20190131
// matches and the start date 20190115 does not.
TEST_F(DataManagerSymbolPoolTest, LiveMatchDatesRunFromTheEnginesDateToThePeriodEnd) {
    auto engine = std::make_shared<EngineStandIn>();
    engine->tradeDate = 20190115;
    manager->setStrategyProxy(engine);
    config->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.markets = {"CS"}; });
    config->setMatchPeriod({"M", -1});
    manager->reloadMatchDates();
    EXPECT_TRUE(manager->isMatchDate(20190131));
    EXPECT_FALSE(manager->isMatchDate(20190115));
}

// A live run is never checked and returns 0. A one-day range passes, while 20190205–20190208
// returns 401. A reversed range throws and leaves the previous end date in place. A match interval
// of 300 yields interval 5, and closing time "15:00" yields 54000 (15 × 3600).
TEST_F(DataManagerSymbolPoolTest, BackTestRangeAndMatchInterval) {
    EXPECT_EQ(DataManager::checkBackTestDate(), 0) << "live runs are not checked";
    config->setInstanceId("RANGEBI");
    config->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.markets = {"CS", "CF"}; });
    DataManager::setCustomBackTestParam(20190102, 20190102);
    EXPECT_EQ(config->getBTStartDate(), 20190102);
    EXPECT_EQ(DataManager::checkBackTestDate(), 0);
    DataManager::setCustomBackTestParam(20190205, 20190208);  // the Spring festival
    EXPECT_EQ(DataManager::checkBackTestDate(), 401);
    EXPECT_EQ(errorOf([] { DataManager::setCustomBackTestParam(20190103, 20190102); }),
              "Please set right backtest param!");
    EXPECT_EQ(config->getBTEndDate(), 20190208);

    EXPECT_EQ(DataManager::getMatchBarInterval().barType, 0);
    EXPECT_EQ(DataManager::getMatchBarInterval().interval, 0);
    config->setMatchInterval(300);
    EXPECT_EQ(DataManager::getMatchBarInterval().interval, 5);
    EXPECT_EQ(DataManager::getMatchCloseSec(), 0);
    config->setClosingTime("15:00");
    EXPECT_EQ(DataManager::getMatchCloseSec(), 54000);
}

// An analyzer with no pool gives an empty list. Duplicates are dropped and the result is sorted,
// so {"b", "a", "b"} becomes {"a", "b"}.
TEST_F(DataManagerSymbolPoolTest, PoolOfAnAnalyzerWithoutOneIsEmpty) {
    EXPECT_TRUE(manager->getSymbolPool("nobody", 20190102).empty());
    config->setSymbols("alpha", {"b", "a", "b"});
    EXPECT_EQ(manager->getSymbolPool("alpha", 20190102), (std::vector<std::string>{"a", "b"}));
}

// Set membership is resolved per date from the constituent data loaded here. beta's MI.SET brings
// in the continuous futures codes that appear in the history and all-pool views.
TEST_F(DataManagerSymbolPoolTest, SymbolSetsExpandToTheirMembers) {
    manager->getDataProxy().setConstIndexInfo(kolvex3test::FixtureData::standard().base.constIndex);
    config->setSymbols("alpha", {"rb1901.CF", "600000.CS"});
    config->setSymbolSets("alpha", {"000300.SET"});
    config->setSymbolSets("beta", {"MI.SET"});

    // 600087.CS leaves the index set on 2019-01-16.
    EXPECT_EQ(manager->getSymbolPool("alpha", 20190115),
              (std::vector<std::string>{"000001.CS", "600000.CS", "600087.CS", "600519.CS", "rb1901.CF"}));
    EXPECT_EQ(manager->getSymbolPool("alpha", 20190116),
              (std::vector<std::string>{"000001.CS", "600000.CS", "600519.CS", "rb1901.CF"}));

    // The history views keep every code that ever belonged to a set.
    const std::vector<std::string> history = manager->getHistoryAllSymbolPool();
    EXPECT_EQ(history, (std::vector<std::string>{"000001.CS", "600000.CS", "600087.CS", "600519.CS", "CUZ0.CF",
                                                 "IFM1.CF", "IFZ0.CF", "RBZ0.CF", "RBZ1.CF", "rb1901.CF"}));
    // Today's pool holds the sets' members as they stand now: 600087.CS has left.
    EXPECT_EQ(manager->getAllPoolSymbols(), (std::vector<std::string>{"000001.CS", "600000.CS", "600519.CS", "CUZ0.CF",
                                                                      "IFM1.CF", "IFZ0.CF", "RBZ0.CF", "RBZ1.CF",
                                                                      "rb1901.CF"}));
    // The results are grouped by trade market into CS and CF, and CF holds rb1901.CF plus the five
    // continuous codes. Only the CS list is sorted before comparing, since only its order is
    // checked.
    auto byMarket = manager->getHistoryAllSymbolPoolByTradeMarket();
    ASSERT_EQ(byMarket.size(), 2u);
    std::sort(byMarket["CS"].begin(), byMarket["CS"].end());
    EXPECT_EQ(byMarket["CS"], (std::vector<std::string>{"000001.CS", "600000.CS", "600087.CS", "600519.CS"}));
    EXPECT_EQ(byMarket["CF"].size(), 6u);

    // A set that expands to nothing raises an error naming it rather than giving an empty pool.
    config->setSymbolSets("gamma", {"NOPE.SET"});
    EXPECT_EQ(errorOf([&] { manager->getSymbolPool("gamma", 20190115); }),
              "continuous contract or constituent stocks not exist: 'NOPE.SET'");
}

}  // namespace

}  // namespace kolvex3test::data_manager_symbol_pool
