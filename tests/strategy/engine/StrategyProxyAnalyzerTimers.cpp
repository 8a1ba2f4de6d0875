// The analyzer timers of a live run: the event registration gives every analyzer whose period is
// not 0 a periodic timer event (1515) carrying its name, reads the periods once, and starts the
// timer thread; the loop hands each firing to the strategy.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "peers/EventPeer.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"
#include "support/WaitUntil.h"

namespace kolvex3test::strategy_proxy_analyzer_timers {
namespace {

using namespace std::chrono_literals;

constexpr auto WAIT = 30s;
constexpr int32_t ATTACH_EVENT_ID = 7;
constexpr int32_t FAST_PERIOD_MS = 20;
constexpr size_t FIRINGS_AWAITED = 5;

// Records the analyzer name of every timer firing it is given.
class TimerStrategy : public RecordingStrategy {
public:
    // The engine's threads end before this class's members, which its callbacks use, go.
    ~TimerStrategy() override { stopCallersBeforeDestruction(); }
    int32_t onProcessLocalTimerEvent(const algo::AnalyzerTimer& timer) override {
        std::lock_guard<std::mutex> lock(mutex_);
        firings_.push_back(timer.analyzerName);
        return 0;
    }
    std::vector<std::string> firings() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return firings_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> firings_;
};

TEST(StrategyProxyAnalyzerTimersTest, OnlyAnalyzersWithAPeriodAtRegistrationFire) {
    const EngineTestProcess engineProcess;
    ryn::DataManager::resetInstance();
    const auto config = ryn::StaticConfigManager::getInstance();
    config->user = "trader";
    config->setInstanceId("TIMERSR");
    config->setMatchInterval(60);
    EventPeer strategyServer;
    auto engine = std::make_shared<TimerStrategy>();
    engine->regAnalyzer("fast");
    engine->setTimerCycle("fast", FAST_PERIOD_MS);
    engine->regAnalyzer("off");
    engine->setTimerCycle("off", 0);
    testing::internal::CaptureStdout();
    engine->initStrategyNet("trader", "127.0.0.1", strategyServer.port());
    ASSERT_TRUE(strategyServer.waitForEvent(ATTACH_EVENT_ID, WAIT));
    ASSERT_EQ(engine->prepareEvent(), 0);
    testing::internal::GetCapturedStdout();
    // Periods changed once the timers run change nothing: "fast" goes on, "off" stays silent.
    engine->setTimerCycle("fast", 0);
    engine->setTimerCycle("off", FAST_PERIOD_MS);

    auto loop = std::async(std::launch::async, [&] { return engine->waitForShutdown(); });
    const bool fired = waitUntil([&] { return engine->firings().size() >= FIRINGS_AWAITED; }, WAIT);
    engine->exitStrategy(0, false);
    ASSERT_EQ(loop.wait_for(WAIT), std::future_status::ready);
    ASSERT_TRUE(fired);
    const std::vector<std::string> firings = engine->firings();
    EXPECT_EQ(firings, std::vector<std::string>(firings.size(), "fast"));
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_analyzer_timers
