// A bar older than the bar group being collected: a group of a group-mode analyzer is complete
// once a bar of every focused symbol has arrived for the group's bar time; an older bar still
// reaches the strategy as a bar but does not count for the group.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "peers/FixtureData.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/ChinaTimeZone.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test::strategy_proxy_stale_bar {
namespace {

using namespace std::chrono_literals;

constexpr int32_t BAR_EVENT_ID = 1516;
constexpr int64_t MINUTE_SECONDS = 60;
constexpr int64_t GROUP_TIME_MS = 1546392660000;  // 2019-01-02 09:31 in UTC+8
constexpr int64_t EARLIER_TIME_MS = GROUP_TIME_MS - MINUTE_SECONDS * 1000;

algo::KBar minuteBar(const std::string& symbol, int64_t timeStop) {
    algo::KBar bar;
    bar.symbol = symbol;
    bar.tradeDate = 20190102;
    bar.timeStop = timeStop;
    bar.timeSpan = MINUTE_SECONDS;
    return bar;
}

TEST(StrategyProxyStaleBarTest, ABarOlderThanTheCurrentGroupDoesNotCountForIt) {
    const EngineTestProcess engineProcess;
    ryn::DataManager::resetInstance();
    FixtureData::standard().loadStores();  // focus symbols must be known symbols
    const auto config = ryn::StaticConfigManager::getInstance();
    config->setInstanceId("BARGROUPSBI");
    config->setMatchInterval(MINUTE_SECONDS);
    ryn::DataManager::getInstance()->setFocusSymbols("main", {"600000.CS", "600519.CS"});
    auto engine = std::make_shared<RecordingStrategy>();
    engine->setGroupMode("main", 10000, true, false);
    engine->regHandler(BAR_EVENT_ID, &ryn::StrategyProxy::processKBar);
    engine->regHandler(ryn::StrategyProxy::QUOTE_GROUP_TIMER_EVENT_ID, &ryn::StrategyProxy::processQuoteGroupTimer);
    engine->regHandler(ryn::StrategyProxy::EXIT_EVENT_ID, &ryn::StrategyProxy::processExit);

    engine->onNewBar(minuteBar("600000.CS", GROUP_TIME_MS));
    engine->onNewBar(minuteBar("600519.CS", EARLIER_TIME_MS));
    EXPECT_FALSE(engine->isBarGroupComplete("main"));
    engine->onNewBar(minuteBar("600519.CS", GROUP_TIME_MS));
    EXPECT_TRUE(engine->isBarGroupComplete("main"));
    engine->exitStrategy(0, false);
    auto loop = std::async(std::launch::async, [&] { return engine->waitForShutdown(); });
    ASSERT_EQ(loop.wait_for(30s), std::future_status::ready);

    // One group end, once the group's own bars are all in.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onProcessKBar 600000.CS", "onProcessKBar 600519.CS",
                                                         "onProcessKBar 600519.CS",
                                                         "onProcessQuoteGroupEnd " + std::to_string(GROUP_TIME_MS) +
                                                             " main",
                                                         "onStrategyExit 0", "onTerminate"}));
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_stale_bar
