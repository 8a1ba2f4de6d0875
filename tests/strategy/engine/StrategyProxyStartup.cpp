// Start-up through the configuration entries against the login, strategy-server, data-host and
// bar-host peers: the order of what reaches the strategy server in each mode, the failures that
// stop a start-up early, and that a start-up that raises leaves no thread behind.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "peers/BarHostPeer.h"
#include "peers/DataHostPeer.h"
#include "peers/FixtureData.h"
#include "peers/LoginPeer.h"
#include "peers/StrategyServerPeer.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/ManagerThread.h"
#include "support/RecordingStrategy.h"
#include "support/ScratchDirectory.h"
#include "support/ThreadCount.h"
#include "util/TC_Logger.h"

namespace kolvex3test {
namespace {

using namespace std::chrono_literals;

constexpr auto WAIT = 10s;
constexpr int32_t ATTACH_EVENT_ID = 7;
constexpr int32_t SUBSCRIBE_EVENT_ID = 2;
constexpr int32_t HEARTBEAT_EVENT_ID = 1003;

// A strategy that sets its pool in its initialisation, or raises there when asked to.
class PoolStrategy : public RecordingStrategy {
public:
    explicit PoolStrategy(bool raiseInInitialize = false) : raiseInInitialize_(raiseInInitialize) {}
    void onInitialize() override {
        RecordingStrategy::onInitialize();
        if (raiseInInitialize_) throw std::runtime_error("initialisation failed");
        const auto config = ryn::StaticConfigManager::getInstance();
        config->setPreMarketTime("09:00");
        const std::vector<std::string> stocks = fixture::stockSymbols();
        config->setSymbols("main", std::vector<std::string>(stocks.begin(), stocks.begin() + 2));
        config->setMatchInterval(60);
    }

private:
    bool raiseInInitialize_;
};

class StrategyProxyStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ryn::DataManager::installCreator();
        ryn::DataManager::resetInstance();
        sdkzif::globalLogger().setLogLevel("NONE");
    }

    void startPeers(StrategyServerPeer::Scenario scenario) {
        strategyServer = std::make_unique<StrategyServerPeer>(std::move(scenario));
        login.setEndpoints(strategyServer->port(), barHost.port(), dataHost.port());
    }

    std::string configText(const std::string& instanceId) const {
        return R"({"instance_id": ")" + instanceId + R"(", "user": "trader", "passwd": "secret",
            "host": "127.0.0.1", "loglevel": "NONE", "port": )" +
               std::to_string(login.port()) + "}";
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

    int32_t initQuietly(RecordingStrategy& engine, const std::string& instanceId) {
        testing::internal::CaptureStdout();
        try {
            const int32_t code = engine.initByConfig(scratch.path(), configText(instanceId));
            testing::internal::GetCapturedStdout();
            return code;
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
    }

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

TEST_F(StrategyProxyStartupTest, AMissingFileOrAnEmptyTextStopsBeforeTheNetwork) {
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
}

TEST_F(StrategyProxyStartupTest, AStartUpThatRaisesLeavesNoThreadBehind) {
    startPeers(StrategyServerPeer::Scenario::backTest("RAISEBI", 1, 1));
    // A first run brings up the process-wide threads that outlive runs (the I/O thread).
    auto first = std::make_shared<PoolStrategy>();
    EXPECT_EQ(initQuietly(*first, "RAISEBI"), 0);
    first->terminate(1);
    first.reset();
    ryn::DataManager::resetInstance();
    const int32_t threadsBetweenRuns = settledThreadCount(threadCount(), 0ms);

    auto engine = std::make_shared<PoolStrategy>(true);
    EXPECT_THROW(initQuietly(*engine, "RAISEBI"), std::runtime_error);
    EXPECT_TRUE(engine->isTerminated());
    // A thread of the first run may still have been leaving when they were counted: the failed
    // start must leave no more than were counted then.
    EXPECT_LE(threadCountAtMost(threadsBetweenRuns, WAIT), threadsBetweenRuns);
}

}  // namespace
}  // namespace kolvex3test
