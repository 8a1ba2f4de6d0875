// Start-up through the configuration entries against the login, strategy-server, data-host and
// bar-host peers: the order of what reaches the strategy server in each mode, the failures that
// stop a start-up early, and that a start-up that raises leaves no thread behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>

#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "peers/BarHostPeer.h"
#include "peers/DataHostPeer.h"
#include "peers/FixtureData.h"
#include "peers/LoginPeer.h"
#include "peers/StrategyServerPeer.h"
#include "records/ryn/EVSubscribe.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/ManagerThread.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"
#include "support/ScratchDirectory.h"
#include "support/ThreadCount.h"
#include "support/WaitUntil.h"

namespace kolvex3test::strategy_proxy_startup {
namespace {

using namespace std::chrono_literals;

constexpr auto WAIT = 10s;
constexpr int32_t ATTACH_EVENT_ID = 7;
constexpr int32_t SUBSCRIBE_EVENT_ID = 2;
constexpr int32_t HEARTBEAT_EVENT_ID = 1003;
constexpr int32_t READY_EVENT_ID = 1002;

// What a pool strategy gives as its match interval when it leaves the interval unset.
constexpr int64_t NO_MATCH_INTERVAL = -1;

// A strategy that sets its pool and its match interval (minute bars unless told otherwise) in
// its initialisation, or raises there when asked to.
class PoolStrategy : public RecordingStrategy {
public:
    explicit PoolStrategy(bool raiseInInitialize = false, int64_t matchSeconds = 60)
        : raiseInInitialize_(raiseInInitialize), matchSeconds_(matchSeconds) {}
    void onInitialize() override {
        RecordingStrategy::onInitialize();
        if (raiseInInitialize_) throw std::runtime_error("initialisation failed");
        const auto config = ryn::StaticConfigManager::getInstance();
        config->setPreMarketTime("09:00");
        const std::vector<std::string> stocks = fixture::stockSymbols();
        config->setSymbols("main", std::vector<std::string>(stocks.begin(), stocks.begin() + 2));
        if (matchSeconds_ != NO_MATCH_INTERVAL) config->setMatchInterval(matchSeconds_);
    }

private:
    bool raiseInInitialize_;
    int64_t matchSeconds_;
};

// A pool strategy that also requires a daily field, which the back-test preparation fetches from
// the data host day by day.
class DailyFieldStrategy : public PoolStrategy {
public:
    void onInitialize() override {
        PoolStrategy::onInitialize();
        ryn::DataManager::getInstance()->setRequireFields({"pe"});
    }
};

class StrategyProxyStartupTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    void SetUp() override {
        ryn::DataManager::resetInstance();
    }

    void startPeers(StrategyServerPeer::Scenario scenario) {
        strategyServer = std::make_unique<StrategyServerPeer>(std::move(scenario));
        login.setEndpoints(strategyServer->port(), barHost.port(), dataHost.port());
    }

    // `extraKeys`: further "key": value pairs, each followed by a comma.
    std::string configText(const std::string& instanceId, const std::string& extraKeys = "") const {
        return R"({"instance_id": ")" + instanceId + R"(", "user": "trader", "passwd": "secret", )" + extraKeys +
               R"("host": "127.0.0.1", "loglevel": "NONE", "port": )" + std::to_string(login.port()) + "}";
    }

    // What the engine sent the strategy server, without attach, subscription and heartbeat
    // frames (heartbeats go out on their own thread, at any point after the start-up requests).
    std::vector<int32_t> requestIds() const {
        std::vector<int32_t> ids;
        for (int32_t id : strategyServer->events().receivedEventIds()) {
            if (id != ATTACH_EVENT_ID && id != SUBSCRIBE_EVENT_ID && id != HEARTBEAT_EVENT_ID) ids.push_back(id);
        }
        return ids;
    }

    // The threads of the process once a first, successful run has come and gone: those that
    // outlive runs (the I/O thread) are up then. A thread of that run may still be leaving when
    // they are counted, so a later run must leave no more than this.
    int32_t threadsBetweenRuns(const std::string& instanceId) {
        auto first = std::make_shared<PoolStrategy>();
        EXPECT_EQ(initQuietly(*first, instanceId), 0);
        first->terminate(1);
        first.reset();
        ryn::DataManager::resetInstance();
        return settledThreadCount(threadCount(), 0ms);
    }

    // After a failed start-up: the engine is marked, no thread of the run is left and no
    // connection of it is open at any peer.
    void expectNothingLeftRunning(const RecordingStrategy& engine, int32_t threadsBefore) {
        EXPECT_TRUE(engine.isTerminated());
        EXPECT_FALSE(engine.isInited());
        EXPECT_LE(threadCountAtMost(threadsBefore, WAIT), threadsBefore);
        EXPECT_TRUE(strategyServer->events().transport().waitForOpenClients(0, WAIT));
        EXPECT_TRUE(dataHost.events().transport().waitForOpenClients(0, WAIT));
        EXPECT_TRUE(barHost.events().transport().waitForOpenClients(0, WAIT));
    }

    // The subscriptions the event registration sent, as "id@key@resource name": those that
    // arrived after the last start-up request before it (the requests subscribe their replies)
    // and before the ready event that ends it, each key once (a repeated subscription of a key,
    // as a request's wait for its reply makes, adds nothing at the server).
    std::vector<std::string> registeredSubscriptions(int32_t lastStartUpRequestId) const {
        std::vector<std::string> subscriptions;
        bool registering = false;
        for (const ryn::EventPtr& event : strategyServer->events().receivedEvents()) {
            if (event->getEventId() == lastStartUpRequestId) registering = true;
            if (event->getEventId() == READY_EVENT_ID) break;
            if (!registering || event->getEventId() != SUBSCRIBE_EVENT_ID) continue;
            const ryn::EVSubscribe& subscription = event->getObject<ryn::EVSubscribe>();
            if (!subscription.subscribe) continue;
            const std::string key =
                std::to_string(subscription.eventId) + "@" + subscription.tag + "@" + event->getResName();
            if (std::find(subscriptions.begin(), subscriptions.end(), key) == subscriptions.end()) {
                subscriptions.push_back(key);
            }
        }
        return subscriptions;
    }

    int32_t initQuietly(RecordingStrategy& engine, const std::string& instanceId, const std::string& extraKeys = "") {
        testing::internal::CaptureStdout();
        try {
            const int32_t code = engine.initByConfig(scratch.path(), configText(instanceId, extraKeys));
            testing::internal::GetCapturedStdout();
            return code;
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
    }

    // Declared first, so that it goes last: after the peers and the scratch folder.
    FreshConfigurationAfterwards freshConfiguration;
    ScratchDirectory scratch{"engine-startup"};
    LoginPeer login;
    DataHostPeer dataHost;
    BarHostPeer barHost;
    std::unique_ptr<StrategyServerPeer> strategyServer;
};

TEST_F(StrategyProxyStartupTest, ABackTestStartsInTheOrderTheServerExpects) {
    startPeers(StrategyServerPeer::Scenario::backTest("ORDERBI", 2, 2));
    auto engine = std::make_shared<PoolStrategy>();
    EXPECT_EQ(initQuietly(*engine, "ORDERBI"), 0);
    EXPECT_TRUE(engine->isInited());
    ASSERT_TRUE(strategyServer->events().waitForEvent(1002, WAIT));
    EXPECT_EQ(requestIds(), (std::vector<int32_t>{2034, 664, 2026, 685, 650, 1015, 2004, 1002}));
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onInit", "onInitialize"}));
    ASSERT_EQ(login.loginRequests().size(), 1u);
    engine->terminate(0);
}

TEST_F(StrategyProxyStartupTest, ALiveRunStartsWithoutTheBackTestRequests) {
    startPeers(StrategyServerPeer::Scenario::live("ORDERSR", 2));
    auto engine = std::make_shared<PoolStrategy>();
    EXPECT_EQ(initQuietly(*engine, "ORDERSR"), 0);
    ASSERT_TRUE(strategyServer->events().waitForEvent(1002, WAIT));
    EXPECT_EQ(requestIds(), (std::vector<int32_t>{664, 685, 650, 1002}));
    engine->terminate(0);
}

TEST_F(StrategyProxyStartupTest, EventsAreSubscribedInOrderWithTheStrategysKey) {
    // The state events in one fixed order after the quotes and group ends; a back-test keys them
    // with its instance id as resource name, then subscribes its result and start reply without.
    const std::vector<std::string> stateEvents = {"1502", "1503", "1507", "1508", "1518",
                                                  "1505", "1506", "1509", "1510"};
    const auto keyed = [](const std::vector<std::string>& ids, const std::string& key) {
        std::vector<std::string> subscriptions;
        for (const std::string& id : ids) subscriptions.push_back(id + "@" + key);
        return subscriptions;
    };
    const auto joined = [](std::vector<std::string> first, const std::vector<std::string>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    struct Case {
        StrategyServerPeer::Scenario scenario;
        int64_t matchSeconds;
        int32_t lastStartUpRequestId;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {StrategyServerPeer::Scenario::backTest("SUBSCRIBEBI", 1, 2), 60, 1015,
         joined(keyed(joined({"1504", "1514"}, stateEvents), "SUBSCRIBEBI@SUBSCRIBEBI"),
                keyed({"2003", "2005"}, "SUBSCRIBEBI@"))},
        // A live run takes its bars from the bar host: quotes only when it matches ticks.
        {StrategyServerPeer::Scenario::live("SUBSCRIBESR", 2), 60, 650,
         keyed(joined({"1519", "1514"}, stateEvents), "SUBSCRIBESR@")},
        {StrategyServerPeer::Scenario::live("SUBSCRIBESR", 2), 0, 650,
         keyed(joined({"1504", "1519", "1514"}, stateEvents), "SUBSCRIBESR@")},
        // A minute interval of no whole minute spans 0 s, as ticks do, but is not tick matching;
        // without any match interval the default (daily) one is read.
        {StrategyServerPeer::Scenario::live("SUBSCRIBESR", 2), 30, 650,
         keyed(joined({"1519", "1514"}, stateEvents), "SUBSCRIBESR@")},
        {StrategyServerPeer::Scenario::live("SUBSCRIBESR", 2), NO_MATCH_INTERVAL, 650,
         keyed(joined({"1519", "1514"}, stateEvents), "SUBSCRIBESR@")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.scenario.strategyId + " matching every " + std::to_string(each.matchSeconds) + " s");
        startPeers(each.scenario);
        ryn::DataManager::resetInstance();
        auto engine = std::make_shared<PoolStrategy>(false, each.matchSeconds);
        ASSERT_EQ(initQuietly(*engine, each.scenario.strategyId), 0);
        ASSERT_TRUE(strategyServer->events().waitForEvent(READY_EVENT_ID, WAIT));  // sent after them
        EXPECT_EQ(registeredSubscriptions(each.lastStartUpRequestId), each.expected);
        engine->terminate(0);
    }
}

TEST_F(StrategyProxyStartupTest, AnUnansweredStaticConfigurationIsShownAndTheStartUpGoesOn) {
    startPeers(StrategyServerPeer::Scenario::live("STATICSR", 2));
    strategyServer->setSilent(650);  // the request times out after its 10 s
    auto engine = std::make_shared<PoolStrategy>();
    testing::internal::CaptureStdout();
    const int32_t code = engine->initByConfig(scratch.path(), configText("STATICSR"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(engine->isInited());
    EXPECT_NE(output.find("modify strategy conf info failed, please configure it on the web first!strategyid = "
                          "STATICSR | ret = 9999, desc: " +
                          ryn::errorCodeToMsg(9999) + "\n"),
              std::string::npos)
        << output;
    ASSERT_TRUE(strategyServer->events().waitForEvent(READY_EVENT_ID, WAIT));
    EXPECT_EQ(requestIds(), (std::vector<int32_t>{664, 685, 650, 1002}));
    engine->terminate(0);
}

TEST_F(StrategyProxyStartupTest, ConfiguredDataAndBarHostsTakeThePlaceOfTheNodesEndpoints) {
    startPeers(StrategyServerPeer::Scenario::backTest("HOSTSBI", 1, 2));
    DataHostPeer configuredDataHost;
    BarHostPeer configuredBarHost;
    struct Case {
        const char* name;
        std::string extraKeys;
        DataHostPeer& usedDataHost;
        BarHostPeer& usedBarHost;
    };
    const Case cases[] = {
        {"the node's endpoints", "", dataHost, barHost},
        {"configured hosts",
         R"("data_host": "127.0.0.1", "data_port": )" + std::to_string(configuredDataHost.port()) +
             R"(, "bar_host": "127.0.0.1", "bar_port": )" + std::to_string(configuredBarHost.port()) + ", ",
         configuredDataHost, configuredBarHost},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const int32_t baseDataRequests = each.usedDataHost.requestCount(DataHostPeer::BASE_DATA_REQ);
        const int32_t barHostConnections = each.usedBarHost.events().transport().acceptedCount();
        const int32_t dataConnections =
            dataHost.events().transport().acceptedCount() + configuredDataHost.events().transport().acceptedCount();
        const int32_t barConnections =
            barHost.events().transport().acceptedCount() + configuredBarHost.events().transport().acceptedCount();
        ryn::DataManager::resetInstance();
        auto engine = std::make_shared<PoolStrategy>();
        ASSERT_EQ(initQuietly(*engine, "HOSTSBI", each.extraKeys), 0);
        EXPECT_EQ(each.usedDataHost.requestCount(DataHostPeer::BASE_DATA_REQ), baseDataRequests + 1);
        EXPECT_TRUE(each.usedBarHost.events().transport().waitForAccepted(barHostConnections + 1, WAIT));
        engine->terminate(0);
        // The other hosts saw no connection of this run.
        EXPECT_EQ(dataHost.events().transport().acceptedCount() + configuredDataHost.events().transport().acceptedCount(),
                  dataConnections + 1);
        EXPECT_EQ(barHost.events().transport().acceptedCount() + configuredBarHost.events().transport().acceptedCount(),
                  barConnections + 1);
    }
}

TEST_F(StrategyProxyStartupTest, AStrategyThatRefusesToStartStopsBeforeTheLogin) {
    startPeers(StrategyServerPeer::Scenario::backTest("REFUSEBI", 1, 1));
    auto engine = std::make_shared<PoolStrategy>();
    engine->setInitResult(77);
    EXPECT_EQ(initQuietly(*engine, "REFUSEBI"), 77);
    EXPECT_TRUE(engine->isTerminated());
    EXPECT_TRUE(login.loginRequests().empty());
}

TEST_F(StrategyProxyStartupTest, AFailedLoginEndsTheStartUpWithItsCode) {
    startPeers(StrategyServerPeer::Scenario::backTest("LOGINBI", 1, 1));
    login.setResultCode(402);
    auto engine = std::make_shared<PoolStrategy>();
    EXPECT_EQ(initQuietly(*engine, "LOGINBI"), 402);
    EXPECT_TRUE(engine->isTerminated());
    EXPECT_TRUE(requestIds().empty());
}

// Nothing was started, so nothing is terminated: the engine stays startable.
TEST_F(StrategyProxyStartupTest, AMissingFileOrAnEmptyTextStopsBeforeTheNetworkAndLeavesTheEngineStartable) {
    startPeers(StrategyServerPeer::Scenario::backTest("MISSINGBI", 1, 1));
    auto engine = std::make_shared<PoolStrategy>();
    EXPECT_EQ(engine->init(scratch.path() + "/no-such-config.json"), 60001);
    auto other = std::make_shared<PoolStrategy>();
    try {
        other->initByConfig(scratch.path(), "");
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "config is empty!");
    }
    EXPECT_TRUE(login.loginRequests().empty());
    EXPECT_FALSE(engine->isTerminated());
    EXPECT_FALSE(other->isTerminated());
    EXPECT_FALSE(other->hasStartedServices());
}

TEST_F(StrategyProxyStartupTest, AStartUpThatRaisesLeavesNoThreadBehind) {
    startPeers(StrategyServerPeer::Scenario::backTest("RAISEBI", 1, 1));
    const int32_t threadsBefore = threadsBetweenRuns("RAISEBI");

    auto engine = std::make_shared<PoolStrategy>(true);
    EXPECT_THROW(initQuietly(*engine, "RAISEBI"), std::runtime_error);
    EXPECT_TRUE(engine->isTerminated());
    EXPECT_LE(threadCountAtMost(threadsBefore, WAIT), threadsBefore);
}

TEST_F(StrategyProxyStartupTest, ADataHostThatRefusesEndsTheStartUpWithNothingLeftRunning) {
    // The base data is the first thing asked of the data host: an answer with an error code, or
    // no connection at all (a request time-out), ends the start-up with that code before the
    // bar host is contacted and before the strategy initialises.
    struct Case {
        const char* name;
        std::function<void(DataHostPeer&)> refuse;
        int32_t code;
    };
    const Case cases[] = {
        {"error answer",
         [](DataHostPeer& host) { host.setKnob(DataHostPeer::BASE_DATA_REQ, DataHostPeer::Knob::result(5, "down")); },
         5},
        {"connection refused", [](DataHostPeer& host) { host.events().transport().refuseConnections(); }, 9999},
    };
    startPeers(StrategyServerPeer::Scenario::backTest("NODATABI", 1, 1));
    const int32_t threadsBefore = threadsBetweenRuns("NODATABI");
    // The first run's connection may still wait in the bar host's accept queue: it is taken in
    // before the count that the refused runs must leave unchanged.
    barHost.events().transport().settle();
    const int32_t barHostConnections = barHost.events().transport().acceptedCount();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.refuse(dataHost);
        dataHost.events().transport().settle();
        auto engine = std::make_shared<PoolStrategy>();
        EXPECT_EQ(initQuietly(*engine, "NODATABI"), each.code);
        EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onInit"}));
        expectNothingLeftRunning(*engine, threadsBefore);
        EXPECT_EQ(barHost.events().transport().acceptedCount(), barHostConnections);
        engine.reset();
        ryn::DataManager::resetInstance();
    }
}

TEST_F(StrategyProxyStartupTest, AnUnansweredBackTestStartEndsTheRunWithItsCode) {
    startPeers(StrategyServerPeer::Scenario::backTest("SILENTBI", 1, 1));
    const int32_t threadsBefore = threadsBetweenRuns("SILENTBI");
    strategyServer->setSilent(2004);
    const size_t requestsBefore = requestIds().size();

    // The start-up waits out the request's 10 s time-out once and returns; an engine that went
    // on to wait for a replay that never comes would not return at all.
    auto engine = std::make_shared<PoolStrategy>();
    testing::internal::CaptureStdout();
    auto start = std::async(std::launch::async, [&] { return engine->initByConfig(scratch.path(), configText("SILENTBI")); });
    const bool ended = start.wait_for(60s) == std::future_status::ready;
    if (!ended) engine->terminate(1);
    const int32_t code = start.get();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended);
    EXPECT_EQ(code, 9999);
    EXPECT_NE(output.find("start backtest failed, please check strategy exists! strategyid=SILENTBI|ret=9999\n"),
              std::string::npos)
        << output;
    const std::vector<int32_t> ids = requestIds();
    EXPECT_EQ(std::vector<int32_t>(ids.begin() + static_cast<std::ptrdiff_t>(requestsBefore), ids.end()),
              (std::vector<int32_t>{2034, 664, 2026, 685, 650, 1015, 2004}));
    expectNothingLeftRunning(*engine, threadsBefore);
}

TEST_F(StrategyProxyStartupTest, ATerminationDuringThePreparationDoesNotWaitForTheDataHost) {
    // A data host that is not ready is asked again after a pause of the request time-out (15 s
    // at least), for as long as its client runs: the preparation thread that asks must not hold
    // the termination that joins it.
    startPeers(StrategyServerPeer::Scenario::backTest("NOTREADYBI", 2, 2));
    dataHost.setKnob(DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::Knob::result(ryn::ENO_DATA_NOT_READY, "not ready"));
    auto engine = std::make_shared<DailyFieldStrategy>();
    testing::internal::CaptureStdout();  // the preparation shows its progress
    const int32_t started = engine->initByConfig(scratch.path(), configText("NOTREADYBI"));
    const bool asked = waitUntil([&] { return dataHost.requestCount(DataHostPeer::DAILY_FIELD_REQ) > 0; });
    auto termination = std::async(std::launch::async, [&] { engine->terminate(0); });
    const bool ended = termination.wait_for(WAIT) == std::future_status::ready;
    // A termination held by the preparation is let go, so that the test fails instead of hanging.
    if (!ended) ryn::DataManager::getInstance()->terminateDataProxy();
    termination.get();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(started, 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ended) << "the termination waited for the data host's preparation";
    EXPECT_TRUE(engine->isTerminated());
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_startup
