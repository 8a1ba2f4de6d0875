// Termination of the engine against a live strategy-server peer: the heartbeat thread of each
// run (and its silence while disconnected or never set up), no thread left behind after a run,
// and termination racing a connection that drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "event/EventNames.h"
#include "event/RemoteEventClient.h"
#include "peers/EventPeer.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/engine/ManagerThread.h"
#include "support/LoggedOutput.h"
#include "support/RecordingStrategy.h"
#include "support/ScopedLogLevel.h"
#include "support/ThreadCount.h"
#include "support/WaitUntil.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeProvider.h"

namespace kolvex3test::strategy_proxy_termination {
namespace {

using namespace std::chrono_literals;
using ryn::StrategyProxy;

constexpr auto WAIT = 10s;
constexpr int32_t ATTACH_EVENT_ID = 7;
constexpr int32_t HEARTBEAT_INTERVAL_MS = 50;

int32_t settledThreadCount(int32_t expected) { return kolvex3test::settledThreadCount(expected, WAIT); }

class StrategyProxyTerminationTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const ScopedLogLevel quietLog{"NONE"};

    void SetUp() override {
        ryn::initEventNamesAndErrorMessages();
        ryn::StaticConfigManager::getInstance()->user = "trader";
        ryn::ManagerThread::getInstance()->setIntervalMs(HEARTBEAT_INTERVAL_MS);
    }
    void TearDown() override { ryn::ManagerThread::getInstance()->setIntervalMs(ryn::ManagerThread::DEFAULT_INTERVAL_MS); }

    std::shared_ptr<RecordingStrategy> connectedEngine(EventPeer& peer, const std::string& instanceId,
                                                       size_t attachCount) {
        ryn::StaticConfigManager::getInstance()->setInstanceId(instanceId);
        auto engine = std::make_shared<RecordingStrategy>();
        engine->initStrategyNet("trader", "127.0.0.1", peer.port());
        EXPECT_TRUE(peer.waitForEvent(ATTACH_EVENT_ID, WAIT, attachCount));
        return engine;
    }
};

// The threads a run leaves once it ended: the I/O thread is the process's and stays.
int32_t threadsWithTheIoThreadRunning(EventPeer& peer) {
    auto client = std::make_shared<ryn::RemoteEventClient>();
    client->init("warm-up", "trader", "127.0.0.1", peer.port(), nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(peer.waitForEvent(ATTACH_EVENT_ID, WAIT));
    client->stop();
    sdkzif::TC_TimeProvider* timeProvider = sdkzif::TC_TimeProvider::getInstance();
    timeProvider->terminate();
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (timeProvider->isThreadAlive() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    return threadCount();
}

TEST_F(StrategyProxyTerminationTest, EachRunOfOneProcessSendsHeartbeatsAndLeavesNoThread) {
    EventPeer peer;
    const int32_t threadsBetweenRuns = threadsWithTheIoThreadRunning(peer);
    size_t heartbeatsSoFar = 0;
    for (size_t run = 1; run <= 2; ++run) {
        auto engine = connectedEngine(peer, "HEARTBEATSR", run + 1);
        engine->startHeartbeat();
        heartbeatsSoFar += 3;
        EXPECT_TRUE(peer.waitForEvent(StrategyProxy::HEARTBEAT_EVENT_ID, WAIT, heartbeatsSoFar)) << "run " << run;
        engine->terminate(0);
        engine.reset();
        EXPECT_EQ(settledThreadCount(threadsBetweenRuns), threadsBetweenRuns) << "run " << run;
        heartbeatsSoFar = 0;
        for (const ryn::EventPtr& event : peer.receivedEvents()) {
            if (event->getEventId() != StrategyProxy::HEARTBEAT_EVENT_ID) continue;
            ++heartbeatsSoFar;
            EXPECT_EQ(event->getEventInfo().userId, "trader");
            EXPECT_EQ(event->getEventInfo().tag, "HEARTBEATSR");
        }
    }
}

TEST_F(StrategyProxyTerminationTest, ReleasingAnEngineStopsItsHeartbeatThread) {
    EventPeer peer;
    const int32_t threadsBetweenRuns = threadsWithTheIoThreadRunning(peer);
    auto engine = connectedEngine(peer, "RELEASEBI", 2);
    engine->startHeartbeat();
    EXPECT_TRUE(peer.waitForEvent(StrategyProxy::HEARTBEAT_EVENT_ID, WAIT));
    engine.reset();
    EXPECT_EQ(settledThreadCount(threadsBetweenRuns), threadsBetweenRuns);
}

size_t heartbeatsReceived(const EventPeer& peer) {
    const std::vector<int32_t> ids = peer.receivedEventIds();
    return static_cast<size_t>(std::count(ids.begin(), ids.end(), StrategyProxy::HEARTBEAT_EVENT_ID));
}

// While the strategy-server client is disconnected the thread sends nothing: a beat sent then
// would wait in the client and reach the server in a burst with the reconnect. Forty cycles pass
// offline; after the reconnect the beats go on one per cycle.
TEST_F(StrategyProxyTerminationTest, NoHeartbeatIsSentWhileTheClientIsDisconnected) {
    constexpr int32_t offlineCycles = 40;
    EventPeer peer;
    auto engine = connectedEngine(peer, "OFFLINESR", 1);
    engine->startHeartbeat();
    ASSERT_TRUE(peer.waitForEvent(StrategyProxy::HEARTBEAT_EVENT_ID, WAIT));
    peer.transport().refuseConnections();
    peer.transport().closeClient(peer.transport().latestClient());
    ASSERT_TRUE(waitUntil([&] { return !engine->isStrategyClientConnected(); }));
    const size_t beforeTheGap = heartbeatsReceived(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(offlineCycles * HEARTBEAT_INTERVAL_MS));
    peer.transport().acceptConnections();
    ASSERT_TRUE(peer.waitForEvent(ATTACH_EVENT_ID, WAIT, 2)) << "the client reconnects";
    // The attach opens the new connection: a beat kept from the gap would come with it.
    EXPECT_TRUE(peer.waitForEvent(StrategyProxy::HEARTBEAT_EVENT_ID, WAIT, beforeTheGap + 1));
    EXPECT_LT(heartbeatsReceived(peer) - beforeTheGap, static_cast<size_t>(offlineCycles / 4));
    engine->terminate(0);
}

// A heartbeat thread started without the start-up's mark says so once and sends nothing, even
// with a connected engine to send through. Every start-up sets the mark again before it starts
// the thread, so no later test depends on it.
TEST_F(StrategyProxyTerminationTest, AThreadStartedWithoutTheStartUpsMarkOnlySaysSo) {
    EventPeer peer;
    auto engine = connectedEngine(peer, "UNMARKEDSR", 1);
    ryn::ManagerThread* heartbeat = ryn::ManagerThread::getInstance();
    const std::string output = outputWhileLogging("ERROR", [&] {
        heartbeat->setEngine(engine.get());
        heartbeat->setInited(false);
        heartbeat->start();
        heartbeat->terminate();
    });
    EXPECT_EQ(occurrences(output, "manage have not init succ!\n"), 1u) << output;
    EXPECT_EQ(output.find("heartbeat thread exit loop!"), std::string::npos) << output;
    // A marker sent after the thread has ended arrives after anything the thread sent.
    engine->sendCustomMsg("marker", 2);
    ASSERT_TRUE(peer.waitForEvent(StrategyProxy::CUSTOM_MESSAGE_EVENT_ID, WAIT));
    EXPECT_EQ(heartbeatsReceived(peer), 0u);
    heartbeat->release(engine.get());
    engine->terminate(0);
}

TEST_F(StrategyProxyTerminationTest, TerminatingWhileThePeerDropsTheConnectionNeverHangs) {
    EventPeer peer;
    constexpr size_t runs = 200;
    for (size_t run = 1; run <= runs; ++run) {
        auto engine = connectedEngine(peer, run % 2 == 0 ? "DROPBI" : "DROPSR", run);
        // The close reaches the engine's callbacks on the I/O thread while termination stops
        // the client; a back-test's callback queues an exit under the queue's lock.
        peer.transport().closeClient(peer.transport().latestClient());
        if (run % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(run % 7 * 50));
        engine->terminate(0);
        engine.reset();
    }
    SUCCEED();
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_termination
