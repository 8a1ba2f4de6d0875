// The state the strategy server pushes (accounts, positions, parameters, run state, the
// strategy's description) is in the data store before the strategy's callback runs, so a callback
// that reads the store sees the new values; a description the store refuses never reaches the
// strategy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "event/EventFactory.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test {
namespace {

// Given to createEvent, so that each case's event carries the id that matches its handler.
constexpr int32_t STRATEGY_INFO = 1503, ACCOUNT = 1505, POSITION = 1506, DYNAMIC_PARAM = 1507;
constexpr int32_t DYNAMIC_RUN = 1508, DYNAMIC_RUN_EX = 1518;

// Notes, in each state callback, what the test's check of the store says at that moment.
class StoreReadingStrategy : public RecordingStrategy {
public:
    // The engine's threads end before this class's members, which its callbacks use, go.
    ~StoreReadingStrategy() override { stopCallersBeforeDestruction(); }
    // Must be set before a handler runs; each callback calls it, and an empty std::function throws
    // on call.
    std::function<bool()> storeHasTheRecord;

    // Each override reports through seen(), which returns the recorder's result as the callback's
    // return value.
    int32_t onProcessAccount(const algo::Account&) override { return seen("onProcessAccount"); }
    int32_t onProcessOverallPosition(const algo::OverallPosition&) override {
        return seen("onProcessOverallPosition");
    }
    int32_t onProcessStrategyDynamicParam(const algo::StrategyDynamicParam&) override {
        return seen("onProcessStrategyDynamicParam");
    }
    int32_t onProcessStrategyDynamicRun(const algo::StrategyDynamicRun&) override {
        return seen("onProcessStrategyDynamicRun");
    }
    int32_t onProcessStrategyInfo(const algo::StrategyInfo&) override { return seen("onProcessStrategyInfo"); }

private:
    // Runs the check while the callback is running, so calls() shows what the store held at that
    // moment and not after the handler returned.
    int32_t seen(const std::string& callback) {
        return call(callback + (storeHasTheRecord() ? " sees the record" : " sees the old store"));
    }
};

// The id matches the instance id from SetUp. A different PnL in each case tells apart which record
// reached the store.
algo::StrategyDynamicRun runWithPnL(double pnl) {
    algo::StrategyDynamicRun run;
    run.id = "STATEBI";
    run.PnL = pnl;
    return run;
}

algo::StrategyInfo infoWithPnL(double pnl, bool barsRequired) {
    algo::StrategyInfo info;
    info.staticConf.id = "STATEBI";
    // Without a bar requirement, processStrategyInfo throws before the strategy hears of the
    // description, as the last test shows.
    if (barsRequired) {
        algo::BarInterval minutes;
        minutes.barType = 2;
        minutes.interval = 1;
        info.staticConf.prepareData.barsRequire = {minutes};
    }
    info.dynamicRun = runWithPnL(pnl);
    return info;
}

// The run, run-ex and description cases all check this value, because the description's dynamicRun
// also lands in the store's dynamic run.
double storedPnL() { return ryn::DataManager::getInstance()->getStrategyDynamicRun().PnL; }

class StrategyProxyStateHandlersTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    // Empties the store and sets the instance id that the records' ids match.
    void SetUp() override {
        ryn::DataManager::resetInstance();
        ryn::StaticConfigManager::getInstance()->setInstanceId("STATEBI");
    }
};

TEST_F(StrategyProxyStateHandlersTest, TheStoreHoldsTheRecordBeforeTheCallbackRuns) {
    using Handler = void (ryn::StrategyProxy::*)(const ryn::EventPtr&);
    struct Case {
        int32_t eventId;
        Handler handler;
        std::function<void(const ryn::EventPtr&)> fill;
        std::function<bool()> storeHasTheRecord;
        std::string callback;
    };
    const Case cases[] = {
        {ACCOUNT, &ryn::StrategyProxy::processAccount,
         [](const ryn::EventPtr& event) {
             // The store indexes accounts by market, so the check looks the account up by "CS".
             event->getObject<algo::Account>().id = "STATEBI-CS";
             event->getObject<algo::Account>().market = "CS";
         },
         [] { return ryn::DataManager::getInstance()->getRynAccountByMarket("CS").id == "STATEBI-CS"; },
         "onProcessAccount"},
        {POSITION, &ryn::StrategyProxy::processOverallPosition,
         [](const ryn::EventPtr& event) {
             event->getObject<algo::OverallPosition>().tradeAccount = "T-1";
             event->getObject<algo::OverallPosition>().symbol = "600000.CS";
         },
         [] {
             // Positions are looked up by symbol and trade account together.
             return ryn::DataManager::getInstance()->getRynOverallPosition("600000.CS", "T-1").symbol ==
                    "600000.CS";
         },
         "onProcessOverallPosition"},
        {DYNAMIC_PARAM, &ryn::StrategyProxy::processStrategyDynamicParam,
         [](const ryn::EventPtr& event) {
             event->getObject<algo::StrategyDynamicParam>().extendParams = {{"risk", "low"}};
         },
         [] {
             return ryn::DataManager::getInstance()->getStrategyDynamicParam().extendParams ==
                    std::map<std::string, std::string>{{"risk", "low"}};
         },
         "onProcessStrategyDynamicParam"},
        {DYNAMIC_RUN, &ryn::StrategyProxy::processStrategyDynamicRun,
         [](const ryn::EventPtr& event) { event->setObject(runWithPnL(5.0)); }, [] { return storedPnL() == 5.0; },
         "onProcessStrategyDynamicRun"},
        {DYNAMIC_RUN_EX, &ryn::StrategyProxy::processStrategyDynamicRunEx,
         [](const ryn::EventPtr& event) { event->setObject(runWithPnL(6.0)); }, [] { return storedPnL() == 6.0; },
         "onProcessStrategyDynamicRun"},
        {STRATEGY_INFO, &ryn::StrategyProxy::processStrategyInfo,
         [](const ryn::EventPtr& event) { event->setObject(infoWithPnL(7.0, true)); },
         [] { return storedPnL() == 7.0; }, "onProcessStrategyInfo"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.eventId);
        // A fresh store for each case, so that the check can only pass on the record this handler
        // stored.
        ryn::DataManager::resetInstance();
        auto engine = std::make_shared<StoreReadingStrategy>();
        engine->storeHasTheRecord = each.storeHasTheRecord;
        const ryn::EventPtr event = ryn::createEvent(each.eventId);
        each.fill(event);
        ((*engine).*(each.handler))(event);
        // Exactly one callback runs, and it already sees the record.
        EXPECT_EQ(engine->calls(), std::vector<std::string>{each.callback + " sees the record"});
    }
}

TEST_F(StrategyProxyStateHandlersTest, ADescriptionThatRequiresNoBarsNeverReachesTheStrategy) {
    auto engine = std::make_shared<StoreReadingStrategy>();
    // Always true, so any callback that did run would show up in calls().
    engine->storeHasTheRecord = [] { return true; };
    const ryn::EventPtr event = ryn::createEvent(STRATEGY_INFO);
    event->setObject(infoWithPnL(8.0, false));
    try {
        engine->processStrategyInfo(event);
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Strategy no prepareData", 0), 0u) << error.what();
    }
    // The refused description reached no callback.
    EXPECT_TRUE(engine->calls().empty());
}

}  // namespace
}  // namespace kolvex3test
