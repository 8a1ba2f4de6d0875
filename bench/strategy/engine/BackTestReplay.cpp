// A back-test replay of 100000 quotes (bars carried in quotes, in groups acknowledged in
// lock-step) from the strategy-server peer through the engine into a C++ no-op strategy:
// events/s (quotes, group ends, day starts) from the first quote to the last. The baseline is the
// same quote and group events pushed straight into the engine's queue (no network, no
// lock-step); the ratio of the two is printed when the binary ends.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <future>

#include "common/GlobalEnv.h"
#include "event/EventFactory.h"
#include "peers/StrategyServerPeer.h"
#include "records/algo/QuoteGroupEnd.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"

namespace {

constexpr size_t DAYS = 10;
constexpr size_t SYMBOLS = 5;
constexpr int32_t GROUPS_PER_DAY = 2000;  // 10 x 5 x 2000 = 100000 quotes
constexpr int32_t ATTACH_EVENT_ID = 7;

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts the events it is given (bars, group ends, day starts) and notes the time of the first
// bar and of the last: the rate is that of the events from the first quote to the last.
class TimingStrategy : public kolvex3test::RecordingStrategy {
public:
    void onProcessKBar(const algo::KBar&) override {
        const int64_t now = steadyNs();
        if (bars_++ == 0) {
            firstNs_ = now;
            events_ = 0;
        }
        ++events_;
        lastNs_ = now;
        eventsAtLastBar_ = events_;
    }
    void onProcessQuoteGroupEnd(int64_t, const std::string&) override { ++events_; }
    void onBeforeMarketOpen(int32_t) override { ++events_; }
    void onTerminate() override {}
    void onStrategyExit(const algo::ExternalStrategyExit&) override {}

    double eventsPerSecond() const {
        return lastNs_ > firstNs_
                   ? static_cast<double>(eventsAtLastBar_ - 1) / (static_cast<double>(lastNs_ - firstNs_) / 1e9)
                   : 0;
    }
    int64_t bars() const { return bars_; }

private:
    int64_t bars_ = 0;
    int64_t events_ = 0;
    int64_t eventsAtLastBar_ = 0;
    int64_t firstNs_ = 0;
    int64_t lastNs_ = 0;
};

kolvex3test::StrategyServerPeer::Scenario scenario() {
    auto scenario = kolvex3test::StrategyServerPeer::Scenario::backTest("BENCHREPLAYBI", DAYS, SYMBOLS);
    scenario.groupsPerDay = GROUPS_PER_DAY;
    return scenario;
}

void prepareProcess() {
    // For the whole benchmark process: log lines off while it measures.
    static const kolvex3test::EngineTestProcess engineProcess;
    const auto config = ryn::StaticConfigManager::getInstance();
    config->user = "trader";
    config->setInstanceId("BENCHREPLAYBI");
    config->setMatchInterval(60);
    ryn::DataManager::resetInstance();
}

double replayThroughPeer() {
    kolvex3test::StrategyServerPeer peer(scenario());
    auto engine = std::make_shared<TimingStrategy>();
    engine->initStrategyNet("trader", "127.0.0.1", peer.port());
    peer.events().waitForEvent(ATTACH_EVENT_ID, std::chrono::seconds(30));
    if (engine->prepareEvent() != 0) return 0;
    engine->waitForShutdown();
    return engine->bars() == peer.quoteCount() ? engine->eventsPerSecond() : 0;
}

// The same quotes and group ends, made ahead and pushed into the queue from another thread.
double replayThroughQueue() {
    const auto replay = scenario();
    std::vector<ryn::EventPtr> events;
    for (int32_t day : replay.days) {
        for (int32_t group = 0; group < replay.groupsPerDay; ++group) {
            const int64_t time = kolvex3test::StrategyServerPeer::groupTime(day, group);
            for (const std::string& symbol : replay.symbols) {
                const ryn::EventPtr quote = ryn::createEvent(1504);
                algo::Quote& carried = quote->getObject<algo::Quote>();
                carried.symbol = symbol;
                carried.tradeDate = day;
                carried.timeExch = time;
                carried.timeSpan = 60;
                events.push_back(quote);
            }
            const ryn::EventPtr groupEnd = ryn::createEvent(1514);
            groupEnd->getObject<algo::QuoteGroupEnd>().timeExch = time;
            events.push_back(groupEnd);
        }
    }
    auto engine = std::make_shared<TimingStrategy>();
    engine->regHandler(1504, &ryn::StrategyProxy::processQuote);
    engine->regHandler(1514, &ryn::StrategyProxy::processQuoteGroupEnd);
    engine->regHandler(ryn::StrategyProxy::EXIT_EVENT_ID, &ryn::StrategyProxy::processExit);
    std::thread producer([&] {
        for (const ryn::EventPtr& event : events) engine->onNetEvent(event);
        engine->exitStrategy(0, false);
    });
    engine->waitForShutdown();
    producer.join();
    return engine->bars() == static_cast<int64_t>(replay.days.size() * replay.symbols.size()) * replay.groupsPerDay
               ? engine->eventsPerSecond()
               : 0;
}

struct Report {
    double peer = 0;
    double queue = 0;
    ~Report() {
        if (peer == 0 || queue == 0) return;
        std::printf("\n%-40s %14s\n", "back-test replay of 100000 quotes", "events/s");
        std::printf("%-40s %14.0f\n", "through the strategy-server peer", peer);
        std::printf("%-40s %14.0f\n", "pushed through the queue alone", queue);
        std::printf("%-40s %14.2f\n", "ratio peer / queue", peer / queue);
    }
} report;

void BM_ReplayThroughPeer(benchmark::State& state) {
    prepareProcess();
    for (auto _ : state) {
        report.peer = replayThroughPeer();
        state.counters["events_per_s"] = report.peer;
    }
}

void BM_ReplayThroughQueue(benchmark::State& state) {
    prepareProcess();
    for (auto _ : state) {
        report.queue = replayThroughQueue();
        state.counters["events_per_s"] = report.queue;
    }
}

BENCHMARK(BM_ReplayThroughPeer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReplayThroughQueue)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
