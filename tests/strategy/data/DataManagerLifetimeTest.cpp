// The data manager object: a fresh instance per reset, the engine link, and a reset that leaves
// no client thread of the replaced instance running; and the configuration builds it at init.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "event/RemoteEventClient.h"
#include "peers/EventPeer.h"
#include "records/algo/KBarList.h"
#include "records/algo/KBarSetReq.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/SignalProxy.h"
#include "support/ScratchDirectory.h"
#include "support/ThreadCount.h"
#include "support/WaitUntil.h"

namespace {

using ryn::DataManager;

class EngineStandIn : public ryn::StrategyEngineLink {
public:
    void exitStrategy(int32_t, bool) override {}
    void sendCustomMsg(const std::string&, int32_t) override {}
    int32_t getTradeDate() const override { return 20190102; }
};

using kolvex3test::threadCount;

// The thread count once the heartbeat threads of the replaced manager's clients are gone: a
// joined thread may still be listed for a moment after the join returns.
int32_t threadCountAfterReset(int32_t afterInit, int32_t clients) {
    return kolvex3test::threadCountAtMost(afterInit - clients, std::chrono::seconds(30));
}

// Waits until the client is connected; bounded by a period only a fault would exceed.
bool waitConnected(DataManager& manager) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto client = manager.getSignalProxy().getClient();
        if (client && client->isConnected()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(DataManagerLifetime, ResetReplacesTheInstanceAndKeepsOldHoldersValid) {
    DataManager::resetInstance();  // nothing to replace yet
    const std::shared_ptr<DataManager> first = DataManager::getInstance();
    EXPECT_EQ(first, DataManager::getInstance());
    DataManager::resetInstance();
    const std::shared_ptr<DataManager> second = DataManager::getInstance();
    EXPECT_NE(first, second);
    EXPECT_EQ(second->getSignalProxy().getClient(), nullptr);  // not connected at construction
}

TEST(DataManagerLifetime, EngineLinkIsEmptyUntilSetAndAfterTheEngineIsGone) {
    DataManager::resetInstance();
    const std::shared_ptr<DataManager> manager = DataManager::getInstance();
    EXPECT_EQ(manager->getStrategyProxy(), nullptr);
    auto engine = std::make_shared<EngineStandIn>();
    manager->setStrategyProxy(engine);
    ASSERT_NE(manager->getStrategyProxy(), nullptr);
    EXPECT_EQ(manager->getStrategyProxy()->getTradeDate(), 20190102);
    engine.reset();
    EXPECT_EQ(manager->getStrategyProxy(), nullptr);
}

// The configuration document's init builds the data manager in a program that installs nothing
// itself, as the Python module runs. The child is a fresh run of this binary, so that no earlier
// test has made the instance.
TEST(DataManagerLifetime, ConfigurationInitBuildsTheDataManager) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = DataManager::hasInstance();
            const bool initialised = ryn::StaticConfigManager::getInstance()->init();
            std::_Exit(!before && initialised && DataManager::hasInstance() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DataManagerLifetime, ResetStopsTheReplacedClientsAndASecondManagerWorks) {
    kolvex3test::EventPeer barHost;
    kolvex3test::ScratchDirectory cache("datamanager-lifetime");
    int32_t afterInit[2] = {0, 0};
    int32_t afterReset[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        {
            const std::shared_ptr<DataManager> manager = DataManager::getInstance();
            manager->getSignalProxy().initSignalProxy("user", "127.0.0.1", barHost.port(), cache.path());
            ASSERT_TRUE(waitConnected(*manager)) << "run " << run;
            afterInit[run] = threadCount();
        }
        DataManager::resetInstance();
        afterReset[run] = threadCountAfterReset(afterInit[run], 1);
    }
    EXPECT_LT(afterReset[0], afterInit[0]);
    EXPECT_EQ(afterInit[1], afterInit[0]);
    EXPECT_EQ(afterReset[1], afterReset[0]);
}

// Both clients connected: the data host has seen the data-host client's attach (event 7).
void connectBothClients(DataManager& manager, kolvex3test::EventPeer& dataHost, kolvex3test::EventPeer& barHost,
                        const std::string& directory) {
    const std::size_t attaches = dataHost.receivedEventIds().size();
    manager.initDataProxy("user", "127.0.0.1", dataHost.port(), directory);
    manager.getSignalProxy().initSignalProxy("user", "127.0.0.1", barHost.port(), directory);
    ASSERT_TRUE(waitConnected(manager));
    ASSERT_TRUE(kolvex3test::waitUntil([&] { return dataHost.receivedEventIds().size() > attaches; }));
}

TEST(DataManagerLifetime, ResetStopsBothClientsAndTheFirstPassesStartAgain) {
    kolvex3test::EventPeer dataHost;
    kolvex3test::EventPeer barHost;
    kolvex3test::ScratchDirectory directory("datamanager-both-clients");
    DataManager::resetInstance();
    const int32_t before = threadCount();
    int32_t afterInit[2] = {0, 0};
    int32_t afterReset[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        {
            const std::shared_ptr<DataManager> manager = DataManager::getInstance();
            EXPECT_EQ(manager->getDataProxy().getEndpoint(), "") << "a fresh instance is not connected";
            EXPECT_EQ(manager->getSignalProxy().getLastPrepareTradeDate(), 0) << "nothing prepared yet";
            connectBothClients(*manager, dataHost, barHost, directory.path());
            afterInit[run] = threadCount();
        }
        DataManager::resetInstance();
        afterReset[run] = threadCountAfterReset(afterInit[run], 2);
    }
    // Each client has a heartbeat thread; the I/O thread stays for the process.
    EXPECT_GE(afterInit[0], before + 2);
    EXPECT_LE(afterReset[0], afterInit[0] - 2);
    EXPECT_EQ(afterInit[1], afterInit[0]);
    EXPECT_EQ(afterReset[1], afterReset[0]);
}

TEST(DataManagerLifetime, TerminationStopsEachClientOnce) {
    kolvex3test::EventPeer dataHost;
    kolvex3test::EventPeer barHost;
    kolvex3test::ScratchDirectory directory("datamanager-terminate");
    DataManager::resetInstance();
    const std::shared_ptr<DataManager> manager = DataManager::getInstance();
    connectBothClients(*manager, dataHost, barHost, directory.path());
    EXPECT_FALSE(manager->isStopped());

    manager->terminateSignalProxy();
    EXPECT_TRUE(manager->isStopped());
    EXPECT_EQ(manager->getSignalProxy().getClient(), nullptr);
    EXPECT_NE(manager->getDataProxy().getEndpoint(), "") << "the data-host client is stopped on its own";
    manager->terminateSignalProxy();

    manager->terminateDataProxy();
    EXPECT_EQ(manager->getDataProxy().getEndpoint(), "");
    EXPECT_TRUE(manager->getDataProxy().isStopped());
    manager->terminateDataProxy();
}

// Puts back the request time-out it found, however the test ends.
class TimeOutRestored {
public:
    TimeOutRestored() : _configured(ryn::StaticConfigManager::getInstance()->timeOut) {}
    ~TimeOutRestored() { ryn::StaticConfigManager::getInstance()->timeOut = _configured; }
    TimeOutRestored(const TimeOutRestored&) = delete;
    TimeOutRestored& operator=(const TimeOutRestored&) = delete;

private:
    const int32_t _configured;
};

// The run must end now (a second Ctrl-C): the strategy's requests in flight on both clients, which
// the exit request left to their replies, end at once; a later one is refused at once, unsent.
TEST(DataManagerLifetime, StoppingTheClientsForExitEndsEveryRequestInFlight) {
    constexpr int32_t kBarSetRequest = 3203;
    constexpr int32_t kDailyFieldRequest = 3454;
    kolvex3test::EventPeer dataHost;  // neither peer answers
    kolvex3test::EventPeer barHost;
    kolvex3test::ScratchDirectory directory("datamanager-stop-clients");
    const TimeOutRestored timeOutRestored;
    ryn::StaticConfigManager::getInstance()->timeOut = 60000;  // a minute's wait for each reply
    DataManager::resetInstance();
    const std::shared_ptr<DataManager> manager = DataManager::getInstance();
    connectBothClients(*manager, dataHost, barHost, directory.path());
    algo::KBarSetReq barRequest;
    barRequest.symbols = {"600000.CS"};
    barRequest.tradeDate = 20190102;
    const auto askForBars = [&] {
        algo::KBarList bars;
        return manager->getSignalProxy().getBarsBySetSync(barRequest, bars);
    };
    const auto askForField = [&] { return manager->getDataProxy().fetchDailyField({"600000.CS"}, 20190102, "pe"); };
    auto bars = std::async(std::launch::async, askForBars);
    auto field = std::async(std::launch::async, askForField);
    ASSERT_TRUE(barHost.waitForEvent(kBarSetRequest, std::chrono::seconds(30)));
    ASSERT_TRUE(dataHost.waitForEvent(kDailyFieldRequest, std::chrono::seconds(30)));

    manager->stopForExit();
    manager->stopClientsForExit();
    // Far below the minute they would wait.
    ASSERT_EQ(bars.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(field.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(bars.get(), ryn::RemoteEventClient::SYNC_TIMED_OUT);
    EXPECT_EQ(field.get(), ryn::RemoteEventClient::SYNC_TIMED_OUT);
    EXPECT_EQ(askForBars(), ryn::RemoteEventClient::SYNC_INVALID_REQUEST);
    EXPECT_EQ(askForField(), ryn::RemoteEventClient::SYNC_INVALID_REQUEST);
    const auto requestsOf = [](const kolvex3test::EventPeer& peer, int32_t eventId) {
        const std::vector<int32_t> ids = peer.receivedEventIds();
        return std::count(ids.begin(), ids.end(), eventId);
    };
    EXPECT_EQ(requestsOf(barHost, kBarSetRequest), 1);
    EXPECT_EQ(requestsOf(dataHost, kDailyFieldRequest), 1);

    // The termination that follows finds them stopped.
    manager->terminateDataProxy();
    manager->terminateSignalProxy();
    DataManager::resetInstance();
}

}  // namespace
