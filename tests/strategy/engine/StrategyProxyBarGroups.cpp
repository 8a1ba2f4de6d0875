// Bar groups completed on the bar-host client's I/O thread, from bars the stand-in bar host
// pushes, while the interpreter's thread changes the analyzer's focus symbols (run under TSan too).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "records/algo/QuoteGroupTimer.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/engine/StrategyProxy.h"
#include "support/RecordingStrategy.h"
#include "support/SavedRunConfiguration.h"
#include "support/ScopedLogLevel.h"
#include "support/SignalProxyFixture.h"
#include "util/TC_Logger.h"

namespace kolvex3test {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kBarEventId = 1516;
constexpr int32_t kGroupEventId = 1517;
constexpr int32_t kTradeDate = 20190104;
constexpr size_t kContestedBarTimes = 120;
const char* const kFirst = "600000.CS";
const char* const kSecond = "000001.CS";
const char* const kThird = "600519.CS";
// Long enough that only a loop that never ends, or bars that never come, exceed them.
constexpr auto kLoopEndLimit = 60s;
constexpr auto kAllBarsLimit = 30s;

class StrategyProxyBarGroupsTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const ScopedLogLevel quietLog{"NONE"};

    void SetUp() override {
        prepareBarHostRun(2);
        _config = ryn::StaticConfigManager::getInstance();
        _config->dataDir = _data.path();
        _config->setMatchInterval(60);

        _engine = std::make_shared<RecordingStrategy>();
        _engine->recordEventsOf(kBarEventId);
        _engine->recordEventsOf(kGroupEventId);
        _engine->regHandler(ryn::StrategyProxy::EXIT_EVENT_ID, &ryn::StrategyProxy::processExit);
        _engine->setGroupMode("main", 40000, true, false);

        ryn::DataManager::resetInstance();
        _manager = ryn::DataManager::getInstance();
        const std::weak_ptr<RecordingStrategy> engine = _engine;
        _manager->initSignalProxy("user1", "127.0.0.1", _peer.port(), [engine](const algo::KBar& bar) {
            if (const auto alive = engine.lock()) alive->onNewBar(bar);
        });
        ASSERT_TRUE(waitUntil([&] { return _manager->getSignalProxy().getClient()->isConnected(); }));
    }

    void TearDown() override {
        _manager->getSignalProxy().stop();
        ryn::DataManager::resetInstance();
        _savedConfiguration.restore();
    }

    // The one-minute bar of the symbol at the index of its trade day.
    static algo::KBar barAt(const std::string& symbol, size_t index) {
        return BarHostPeer::bars(symbol, kTradeDate, 2, 1).at(index);
    }

    std::vector<algo::QuoteGroupTimer> groupEvents() const {
        std::vector<algo::QuoteGroupTimer> groups;
        for (const ryn::EventPtr& event : _engine->recordedEvents()) {
            if (event->getEventId() == kGroupEventId) groups.push_back(event->getObject<algo::QuoteGroupTimer>());
        }
        return groups;
    }

    size_t barEventCount() const {
        size_t bars = 0;
        for (const ryn::EventPtr& event : _engine->recordedEvents()) bars += event->getEventId() == kBarEventId;
        return bars;
    }

    BarHostPeer _peer;
    ScratchDirectory _data{"bar-groups"};
    std::shared_ptr<ryn::StaticConfigManager> _config;
    SavedRunConfiguration _savedConfiguration;
    std::shared_ptr<RecordingStrategy> _engine;
    std::shared_ptr<ryn::DataManager> _manager;
};

TEST_F(StrategyProxyBarGroupsTest, GroupsCompleteOnTheBarThreadWhileTheFocusChanges) {
    _manager->setFocusSymbols("main", {kFirst, kSecond});
    _engine->subscribeBarUpdate(kTradeDate);
    ASSERT_TRUE(waitUntil([&] { return _peer.barSubscriptions().size() == 2; }));
    std::future<int32_t> loop = std::async(std::launch::async, [this] { return _engine->waitForShutdown(); });

    std::thread pusher([&] {
        for (size_t index = 0; index < kContestedBarTimes; ++index) {
            _peer.pushBar(barAt(kFirst, index));
            _peer.pushBar(barAt(kSecond, index));
        }
    });
    // The focus changes until the bar thread has handled every contested bar (or a lost bar
    // shows after the bound).
    const std::vector<std::set<std::string>> focusSets = {{kFirst}, {kFirst, kSecond}, {kFirst, kSecond, kThird}};
    const auto deadline = std::chrono::steady_clock::now() + kAllBarsLimit;
    bool allHandled = false;
    for (size_t change = 0; !allHandled && std::chrono::steady_clock::now() < deadline; ++change) {
        _manager->setFocusSymbols("main", focusSets[change % focusSets.size()]);
        std::this_thread::yield();
        allHandled = barEventCount() == 2 * kContestedBarTimes;
    }
    pusher.join();
    EXPECT_TRUE(allHandled) << "bars were lost";

    // With the focus settled on both symbols, the group of the next bar time is complete with
    // the second symbol's bar, and only then.
    _manager->setFocusSymbols("main", {kFirst, kSecond});
    const algo::KBar lastFirst = barAt(kFirst, kContestedBarTimes);
    const algo::KBar lastSecond = barAt(kSecond, kContestedBarTimes);
    _peer.pushBar(lastFirst);
    _peer.pushBar(lastSecond);
    const size_t barsPushed = 2 * (kContestedBarTimes + 1);
    EXPECT_TRUE(waitUntil([&] { return barEventCount() == barsPushed; }));
    EXPECT_TRUE(waitUntil([&] {
        const auto groups = groupEvents();
        return !groups.empty() && groups.back().timeExch == lastSecond.timeStop;
    }));
    _engine->exitStrategy(0, false);
    ASSERT_EQ(loop.wait_for(kLoopEndLimit), std::future_status::ready) << "the loop did not end";
    EXPECT_EQ(loop.get(), 0);

    EXPECT_EQ(barEventCount(), barsPushed);
    size_t lastTimeGroups = 0;
    int64_t previous = 0;
    for (const algo::QuoteGroupTimer& group : groupEvents()) {
        EXPECT_EQ(group.name, "main");
        EXPECT_GE(group.timeExch, previous) << "group events out of bar-time order";
        EXPECT_LE(group.timeExch, lastSecond.timeStop);
        previous = group.timeExch;
        lastTimeGroups += group.timeExch == lastSecond.timeStop;
    }
    EXPECT_EQ(lastTimeGroups, 1u);
}

}  // namespace
}  // namespace kolvex3test
