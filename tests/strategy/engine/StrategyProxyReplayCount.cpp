// Nothing is lost between the I/O thread and the dispatch loop: every quote and bar that the
// peers send reaches a C++ strategy, once and in the order sent, whether the strategy server
// replays a back-test in lock-step or the strategy server and the bar host push bursts at once
// while the loop is busy.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "peers/BarHostPeer.h"
#include "peers/FixtureData.h"
#include "peers/StrategyServerPeer.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"
#include "support/ScratchDirectory.h"
#include "support/WaitUntil.h"

namespace kolvex3test::strategy_proxy_replay_count {
namespace {

using namespace std::chrono_literals;

constexpr auto WAIT = 60s;
constexpr int32_t ATTACH_EVENT_ID = 7;
constexpr int32_t QUOTE_EVENT_ID = 1504;
constexpr int32_t BAR_EVENT_ID = 1516;
constexpr int32_t MINUTE_BARS = 2;

std::string stamped(const std::string& symbol, int64_t timeMs) { return symbol + "@" + std::to_string(timeMs); }

// Records every quote and bar it is given as "symbol@time", apart.
class CountingStrategy : public RecordingStrategy {
public:
    // The engine's threads end before this class's members, which its callbacks use, go.
    ~CountingStrategy() override { stopCallersBeforeDestruction(); }
    void onProcessQuote(const algo::Quote& quote) override { record(quotes_, stamped(quote.symbol, quote.timeExch)); }
    void onProcessKBar(const algo::KBar& bar) override { record(bars_, stamped(bar.symbol, bar.timeStop)); }

    std::vector<std::string> quotes() const { return copy(quotes_); }
    std::vector<std::string> bars() const { return copy(bars_); }
    size_t receivedCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return quotes_.size() + bars_.size();
    }

private:
    void record(std::vector<std::string>& into, std::string entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        into.push_back(std::move(entry));
    }
    std::vector<std::string> copy(const std::vector<std::string>& from) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return from;
    }

    mutable std::mutex mutex_;
    std::vector<std::string> quotes_;
    std::vector<std::string> bars_;
};

// What a back-test replay of the scenario sends, in its order: per day and group time, one
// quote per symbol.
std::vector<std::string> replayedQuotes(const StrategyServerPeer::Scenario& scenario) {
    std::vector<std::string> sent;
    for (int32_t day : scenario.days) {
        for (int32_t group = 0; group < scenario.groupsPerDay; ++group) {
            for (const std::string& symbol : scenario.symbols) {
                sent.push_back(stamped(symbol, StrategyServerPeer::groupTime(day, group)));
            }
        }
    }
    return sent;
}

class StrategyProxyReplayCountTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    // An engine of the run whose strategy-server client is attached to the peer.
    std::shared_ptr<CountingStrategy> connect(StrategyServerPeer& peer, int64_t matchSeconds) {
        const auto config = ryn::StaticConfigManager::getInstance();
        config->user = "trader";
        config->setInstanceId(peer.scenario().strategyId);
        config->setMatchInterval(matchSeconds);
        ryn::DataManager::resetInstance();
        auto engine = std::make_shared<CountingStrategy>();
        testing::internal::CaptureStdout();
        engine->initStrategyNet("trader", "127.0.0.1", peer.port());
        EXPECT_TRUE(peer.events().waitForEvent(ATTACH_EVENT_ID, WAIT));
        testing::internal::GetCapturedStdout();
        return engine;
    }
};

TEST_F(StrategyProxyReplayCountTest, ABackTestReplayDeliversEveryQuoteOnceInOrder) {
    // Quotes that carry a minute bar reach the bar callback, ticks the quote callback.
    struct Case {
        int64_t quoteSpanSeconds;
        bool asBars;
    };
    for (const Case& each : {Case{60, true}, Case{0, false}}) {
        SCOPED_TRACE(each.asBars ? "bars carried in quotes" : "ticks");
        auto scenario = StrategyServerPeer::Scenario::backTest(each.asBars ? "COUNTBARBI" : "COUNTTICKBI", 3, 5);
        scenario.groupsPerDay = 200;
        scenario.quoteSpanSeconds = each.quoteSpanSeconds;
        StrategyServerPeer peer(scenario);
        auto engine = connect(peer, each.quoteSpanSeconds);
        testing::internal::CaptureStdout();
        ASSERT_EQ(engine->prepareEvent(), 0);
        auto loop = std::async(std::launch::async, [&] { return engine->waitForShutdown(); });
        const bool ended = loop.wait_for(WAIT) == std::future_status::ready;
        if (!ended) engine->exitStrategy(1, true);
        loop.get();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ended);

        const std::vector<std::string> sent = replayedQuotes(peer.scenario());
        ASSERT_EQ(static_cast<int64_t>(sent.size()), peer.quoteCount());
        EXPECT_EQ(each.asBars ? engine->bars() : engine->quotes(), sent);
        EXPECT_TRUE((each.asBars ? engine->quotes() : engine->bars()).empty());
    }
}

TEST_F(StrategyProxyReplayCountTest, BurstsFromTheStrategyServerAndTheBarHostAllReachTheStrategyInOrder) {
    // A live run: ticks from the strategy server, minute bars from the bar host, both pushed as
    // fast as the peers can while the loop dispatches. Neither peer waits for the strategy.
    FixtureData::standard().loadStores();
    ScratchDirectory scratch("replay-count");
    ryn::StaticConfigManager::getInstance()->dataDir = scratch.path();
    StrategyServerPeer strategyServer(StrategyServerPeer::Scenario::live("COUNTSR", 3));
    BarHostPeer barHost;
    auto engine = connect(strategyServer, 60);
    engine->regHandler(QUOTE_EVENT_ID, &ryn::StrategyProxy::processQuote);
    engine->regHandler(BAR_EVENT_ID, &ryn::StrategyProxy::processKBar);
    engine->regHandler(ryn::StrategyProxy::EXIT_EVENT_ID, &ryn::StrategyProxy::processExit);
    ryn::StrategyProxy* const barReceiver = engine.get();
    ryn::DataManager::getInstance()->initSignalProxy("trader", "127.0.0.1", barHost.port(),
                                                     [barReceiver](const algo::KBar& bar) { barReceiver->onNewBar(bar); });
    ASSERT_TRUE(barHost.events().transport().waitForOpenClients(1, WAIT));
    algo::BarInterval minutes;
    minutes.barType = MINUTE_BARS;
    minutes.interval = 1;
    ryn::DataManager::getInstance()->getSignalProxy().subscribeBarUpdate(strategyServer.scenario().symbols, {minutes});
    ASSERT_TRUE(waitUntil([&] { return barHost.barSubscriptions().size() == strategyServer.scenario().symbols.size(); }));
    auto loop = std::async(std::launch::async, [&] { return engine->waitForShutdown(); });

    const int32_t day = strategyServer.scenario().days.front();
    std::vector<std::vector<algo::KBar>> barsBySymbol;
    for (const std::string& symbol : strategyServer.scenario().symbols) {
        barsBySymbol.push_back(BarHostPeer::bars(symbol, day, MINUTE_BARS, 1));
    }
    std::vector<std::string> sentQuotes;
    std::vector<std::string> sentBars;
    // Per minute of the day one bar per symbol, and ten ticks per symbol in between.
    for (size_t minute = 0; minute < barsBySymbol.front().size(); ++minute) {
        for (int32_t tick = 0; tick < 10; ++tick) {
            for (const std::string& symbol : strategyServer.scenario().symbols) {
                algo::Quote quote;
                quote.symbol = symbol;
                quote.tradeDate = day;
                quote.timeExch = barsBySymbol.front()[minute].timeStop - 60000 + tick * 6000;
                strategyServer.pushQuote(quote);
                sentQuotes.push_back(stamped(quote.symbol, quote.timeExch));
            }
        }
        for (const std::vector<algo::KBar>& bars : barsBySymbol) {
            barHost.pushBar(bars[minute]);
            sentBars.push_back(stamped(bars[minute].symbol, bars[minute].timeStop));
        }
    }
    const size_t sentCount = sentQuotes.size() + sentBars.size();
    const bool allArrived = waitUntil([&] { return engine->receivedCount() >= sentCount; }, WAIT);
    engine->exitStrategy(0, false);
    ASSERT_EQ(loop.wait_for(WAIT), std::future_status::ready);
    EXPECT_TRUE(allArrived) << engine->receivedCount() << " of " << sentCount;
    EXPECT_EQ(engine->quotes(), sentQuotes);
    EXPECT_EQ(engine->bars(), sentBars);
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_replay_count
