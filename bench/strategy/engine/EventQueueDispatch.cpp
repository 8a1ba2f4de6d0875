// The engine's event queue and dispatch loop: a producer thread pushes 100000 quote events into
// the engine, whose loop hands each to a no-op handler, with the logger at INFO and at DEBUG.
// The baseline is the same producer and consumer over a bare mutex + condition-variable queue.
// Throughput (events/s) and the latency from push to handler (p50, p99) are reported, and the
// ratio of each engine run to the baseline is printed when the binary ends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchScratchDirectory.h"
#include "common/GlobalEnv.h"
#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "support/RecordingStrategy.h"
#include "util/TC_Logger.h"

namespace {

constexpr int32_t QUOTE_EVENT_ID = 1504;
constexpr int64_t EVENTS_PER_RUN = 100000;

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What one run measured: the wall time from the first push to the last handled event, and the
// push-to-handler latency of every event.
struct RunResult {
    double seconds = 0;
    std::vector<int64_t> latenciesNs;
};

struct Summary {
    double eventsPerSecond = 0;
    double p50Us = 0;
    double p99Us = 0;
};

Summary summarise(RunResult& run) {
    std::sort(run.latenciesNs.begin(), run.latenciesNs.end());
    const auto at = [&](double quantile) {
        const size_t index = static_cast<size_t>(quantile * static_cast<double>(run.latenciesNs.size() - 1));
        return static_cast<double>(run.latenciesNs[index]) / 1000.0;
    };
    return {static_cast<double>(run.latenciesNs.size()) / run.seconds, at(0.50), at(0.99)};
}

// Events made ahead, each stamped with its push time in the header's send time.
std::vector<ryn::EventPtr> makeEvents() {
    std::vector<ryn::EventPtr> events;
    events.reserve(EVENTS_PER_RUN);
    for (int64_t index = 0; index < EVENTS_PER_RUN; ++index) events.push_back(ryn::createEvent(QUOTE_EVENT_ID));
    return events;
}

class NoOpStrategy : public kolvex3test::RecordingStrategy {
public:
    explicit NoOpStrategy(RunResult& result) : result_(result) {
        regHandler(QUOTE_EVENT_ID, static_cast<Handler>(&NoOpStrategy::handle));
    }
    void handle(const ryn::EventPtr& event) {
        result_.latenciesNs.push_back(steadyNs() - event->getEventInfo().sendTime);
        if (static_cast<int64_t>(result_.latenciesNs.size()) == EVENTS_PER_RUN) terminate(1);
    }

private:
    RunResult& result_;
};

RunResult runEngine(const std::vector<ryn::EventPtr>& events) {
    RunResult result;
    result.latenciesNs.reserve(EVENTS_PER_RUN);
    auto engine = std::make_shared<NoOpStrategy>(result);
    const int64_t begin = steadyNs();
    std::thread producer([&] {
        for (const ryn::EventPtr& event : events) {
            event->setSendTime(steadyNs());
            engine->onNetEvent(event);
        }
    });
    engine->waitForShutdown();
    result.seconds = static_cast<double>(steadyNs() - begin) / 1e9;
    producer.join();
    return result;
}

// The baseline: a deque under a mutex with one condition variable, nothing else.
RunResult runBareQueue(const std::vector<ryn::EventPtr>& events) {
    RunResult result;
    result.latenciesNs.reserve(EVENTS_PER_RUN);
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<ryn::EventPtr> queue;
    const int64_t begin = steadyNs();
    std::thread producer([&] {
        for (const ryn::EventPtr& event : events) {
            event->setSendTime(steadyNs());
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(event);
            condition.notify_one();
        }
    });
    for (int64_t handled = 0; handled < EVENTS_PER_RUN; ++handled) {
        ryn::EventPtr event;
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [&] { return !queue.empty(); });
            event = std::move(queue.front());
            queue.pop_front();
        }
        result.latenciesNs.push_back(steadyNs() - event->getEventInfo().sendTime);
    }
    result.seconds = static_cast<double>(steadyNs() - begin) / 1e9;
    producer.join();
    return result;
}

// The figures of every benchmark, printed with their ratio to the baseline at the end.
class Report {
public:
    ~Report() {
        const auto baseline = summaries_.find("bare mutex+cv queue");
        if (baseline == summaries_.end()) return;
        std::printf("\n%-28s %14s %10s %10s %16s\n", "queue", "events/s", "p50 us", "p99 us", "ratio to bare");
        for (const auto& [name, summary] : summaries_) {
            std::printf("%-28s %14.0f %10.2f %10.2f %16.2f\n", name.c_str(), summary.eventsPerSecond, summary.p50Us,
                        summary.p99Us, summary.eventsPerSecond / baseline->second.eventsPerSecond);
        }
    }
    void add(const std::string& name, const Summary& summary) { summaries_[name] = summary; }

private:
    std::map<std::string, Summary> summaries_;
};

Report report;

void setCounters(benchmark::State& state, const Summary& summary) {
    state.counters["events_per_s"] = summary.eventsPerSecond;
    state.counters["p50_us"] = summary.p50Us;
    state.counters["p99_us"] = summary.p99Us;
}

template <typename Run>
Summary measure(benchmark::State& state, Run run, const std::function<void()>& beforeRun) {
    ryn::initEventNamesAndErrorMessages();
    const std::vector<ryn::EventPtr> events = makeEvents();
    RunResult all;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        beforeRun();
        state.ResumeTiming();
        RunResult result = run(events);
        state.SetIterationTime(result.seconds);
        seconds += result.seconds;
        all.latenciesNs.insert(all.latenciesNs.end(), result.latenciesNs.begin(), result.latenciesNs.end());
    }
    all.seconds = seconds;
    state.SetItemsProcessed(state.iterations() * EVENTS_PER_RUN);
    const Summary summary = summarise(all);
    setCounters(state, summary);
    return summary;
}

void BM_BareQueue(benchmark::State& state) {
    report.add("bare mutex+cv queue", measure(state, runBareQueue, [] {}));
}

// The engine's loop with the logger writing to a file at the given level.
void engineAtLevel(benchmark::State& state, const std::string& level) {
    kolvex3bench::BenchScratchDirectory logDirectory("engine-queue-bench");
    const auto setUpLogging = [&] {
        // Termination stops the logger; every run sets it up again.
        ryn::GlobalEnv::getInstance()->initLog(false, logDirectory.path());
        sdkzif::globalLogger().setLogLevel(level);
    };
    report.add("engine loop, log " + level, measure(state, runEngine, setUpLogging));
    ryn::GlobalEnv::getInstance()->stopLog();
}

void BM_EngineLoopInfo(benchmark::State& state) { engineAtLevel(state, "INFO"); }
void BM_EngineLoopDebug(benchmark::State& state) { engineAtLevel(state, "DEBUG"); }

BENCHMARK(BM_BareQueue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EngineLoopInfo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EngineLoopDebug)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
