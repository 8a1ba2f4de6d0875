// A back-test replay through the engine into a C++ strategy against the strategy-server peer:
// the subscriptions, the lock-step of group ends and their acknowledgements, bar-carrying quotes
// delivered as bars in order, the result block and the exit, and the runs that end as failed.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "peers/StrategyServerPeer.h"
#include "records/ryn/EVSubscribe.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test::strategy_proxy_replay {
namespace {

using namespace std::chrono_literals;

constexpr auto WAIT = 60s;
constexpr int32_t ATTACH_EVENT_ID = 7;
constexpr int32_t SUBSCRIBE_EVENT_ID = 2;

class StrategyProxyReplayTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    template <typename Strategy = RecordingStrategy>
    std::shared_ptr<Strategy> connect(StrategyServerPeer& peer) {
        const auto config = ryn::StaticConfigManager::getInstance();
        config->user = "trader";
        config->setInstanceId(peer.scenario().strategyId);
        config->setMatchInterval(peer.scenario().quoteSpanSeconds);
        ryn::DataManager::resetInstance();
        auto engine = std::make_shared<Strategy>();
        testing::internal::CaptureStdout();
        engine->initStrategyNet("trader", "127.0.0.1", peer.port());
        EXPECT_TRUE(peer.events().waitForEvent(ATTACH_EVENT_ID, WAIT));
        testing::internal::GetCapturedStdout();
        return engine;
    }

    // Prepares the engine and runs its loop to the end, which must come within WAIT with 0;
    // `output` receives what the run printed.
    template <typename Strategy>
    static void runToTheEnd(Strategy& engine, std::string& output) {
        testing::internal::CaptureStdout();
        ASSERT_EQ(engine.prepareEvent(), 0);
        auto loop = std::async(std::launch::async, [&] { return engine.waitForShutdown(); });
        ASSERT_EQ(loop.wait_for(WAIT), std::future_status::ready);
        EXPECT_EQ(loop.get(), 0);
        output = testing::internal::GetCapturedStdout();
    }
};

TEST_F(StrategyProxyReplayTest, ABackTestReplayReachesTheStrategyInOrderInLockStep) {
    StrategyServerPeer peer(StrategyServerPeer::Scenario::backTest("REPLAYBI", 3, 2));
    auto engine = connect(peer);
    std::string output;
    ASSERT_NO_FATAL_FAILURE(runToTheEnd(*engine, output));

    // Subscriptions: the key is the strategy id with the instance id as resource name, but for
    // the back-test's own events.
    std::vector<std::pair<int32_t, std::string>> subscriptions;
    for (const ryn::EventPtr& event : peer.events().receivedEvents()) {
        if (event->getEventId() != SUBSCRIBE_EVENT_ID) continue;
        const ryn::EVSubscribe& subscribe = event->getObject<ryn::EVSubscribe>();
        if (subscribe.subscribe) subscriptions.emplace_back(subscribe.eventId, subscribe.tag + "@" + event->getResName());
    }
    std::vector<int32_t> subscribedIds;
    for (const auto& entry : subscriptions) {
        if (entry.first != 2005) subscribedIds.push_back(entry.first);  // 2005 is also the start reply
    }
    EXPECT_EQ(subscribedIds,
              (std::vector<int32_t>{1504, 1514, 1502, 1503, 1507, 1508, 1518, 1505, 1506, 1509, 1510, 2003}));
    ASSERT_FALSE(subscriptions.empty());
    EXPECT_EQ(subscriptions.front().second, "REPLAYBI@REPLAYBI");
    EXPECT_EQ(subscriptions.back().second, "REPLAYBI@");

    // Per day the strategy's start of the day, per group one bar per symbol and the group end;
    // then the exit.
    std::vector<std::string> expected;
    const auto& scenario = peer.scenario();
    for (int32_t day : scenario.days) {
        expected.push_back("onBeforeMarketOpen " + std::to_string(day));
        for (int32_t group = 0; group < scenario.groupsPerDay; ++group) {
            for (const std::string& symbol : scenario.symbols) expected.push_back("onProcessKBar " + symbol);
            expected.push_back("onProcessQuoteGroupEnd " + std::to_string(StrategyServerPeer::groupTime(day, group)) + " ");
        }
    }
    expected.push_back("onStrategyExit 0");
    expected.push_back("onTerminate");
    EXPECT_EQ(engine->calls(), expected);

    size_t acknowledgements = 0;
    for (int32_t id : peer.events().receivedEventIds()) acknowledgements += id == 2055 ? 1 : 0;
    EXPECT_EQ(acknowledgements, scenario.days.size() * static_cast<size_t>(scenario.groupsPerDay));
    EXPECT_NE(output.find(std::string("[BackTest Result]") + std::string(43, '-') + "\n"
                          "backTestId                    REPLAYBI\n"
                          "annualizedReturn              0.125\n"
                          "maximumDrawdown               0.05\n"
                          "dayCount                      3\n"
                          "quoteCount                    24\n"
                          "sharpeRatio                   1.5\n"
                          "standardAnnualizedReturn      0\n"
                          "strategyReturn                0\n"
                          "urAsset                       0\n"
                          "volatility                    0\n"
                          "winRatio                      0.5\n" +
                          std::string(60, '-') + "\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(ryn::DataManager::getInstance()->getRynBackTestResult().quoteCount, 24);
}

TEST_F(StrategyProxyReplayTest, AFailedBackTestStartEndsTheStartUpWithItsCode) {
    StrategyServerPeer peer(StrategyServerPeer::Scenario::backTest("NOSTARTBI", 1, 1));
    peer.setSilent(2004);
    auto engine = connect(peer);
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->prepareEvent(), 9999);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "start backtest failed, please check strategy exists! strategyid=NOSTARTBI|ret=9999\n");
}

TEST_F(StrategyProxyReplayTest, ARefusingStartReplyEndsTheRunAsFailedWithItsCode) {
    StrategyServerPeer peer(StrategyServerPeer::Scenario::backTest("REFUSEBI", 1, 1));
    peer.setResultCode(2005, 401);
    auto engine = connect(peer);
    testing::internal::CaptureStdout();
    ASSERT_EQ(engine->prepareEvent(), 0);
    auto loop = std::async(std::launch::async, [&] { return engine->waitForShutdown(); });
    ASSERT_EQ(loop.wait_for(WAIT), std::future_status::ready);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(engine->isTerminated());
    EXPECT_EQ(engine->terminateCount(), 1);
    // Told before anything the server replays after the ready event.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onStrategyExit 401", "onTerminate"}));
    const std::string message = ryn::errorCodeToMsg(401);
    ASSERT_EQ(engine->exits().size(), 1u);
    EXPECT_EQ(engine->exits()[0].msg, message);
    EXPECT_NE(output.find("Strategy exit exception !!!code=401[" + message + "]\n"), std::string::npos) << output;
}

// A strategy that fails on its first bar, as the Python bridge does for a symbol without
// reference data.
class FailingBarStrategy : public RecordingStrategy {
public:
    void onProcessKBar(const algo::KBar& bar) override {
        RecordingStrategy::onProcessKBar(bar);
        throw ryn::StrategyException("symbol not exist: '" + bar.symbol + "'");
    }
};

TEST_F(StrategyProxyReplayTest, AStrategyFailureOnAReplayedBarEndsTheRunAsFailed) {
    StrategyServerPeer peer(StrategyServerPeer::Scenario::backTest("BARFAILBI", 2, 2));
    auto engine = connect<FailingBarStrategy>(peer);
    std::string output;
    ASSERT_NO_FATAL_FAILURE(runToTheEnd(*engine, output));
    const std::string& symbol = peer.scenario().symbols.front();
    const std::string failure = "symbol not exist: '" + symbol + "'";
    // The second symbol's bar of the same group, if already queued, is not delivered.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{
                                   "onBeforeMarketOpen " + std::to_string(peer.scenario().days.front()),
                                   "onProcessKBar " + symbol, "onStrategyExit 1", "onTerminate"}));
    ASSERT_EQ(engine->exits().size(), 1u);
    EXPECT_EQ(engine->exits()[0].msg, failure);
    EXPECT_NE(output.find("exception:" + failure + "\nStrategy exit exception !!!code=1[" + failure + "]\n"),
              std::string::npos)
        << output;
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_replay
