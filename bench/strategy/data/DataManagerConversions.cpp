// The conversions every quote and bar of a strategy goes through: toRynQuote with ten depth levels
// a side and toRynBar, in nanoseconds and heap allocations per record. The baseline is a plain
// copy of the same record (the least any conversion into a new value must do); the ratio of each
// conversion to its copy is printed when the binary ends.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "QuoteBenchData.h"
#include "TteAllocationCounter.h"
#include "strategy/data/DataManager.h"

namespace {

algo::KBar sampleBar() {
    algo::KBar bar;
    bar.symbol = "600000.CS";
    bar.tradeDate = 20240102;
    bar.timeStop = 1704159060000;
    bar.timeSpan = 60;
    bar.close = 10.23;
    bar.volume = 12345;
    return bar;
}

// Nanoseconds per record of each benchmark, for the ratios.
std::map<std::string, double>& nanosPerRecord() {
    static std::map<std::string, double> measured;
    return measured;
}

template <typename Operation>
void measure(benchmark::State& state, const char* name, Operation operation) {
    const uint64_t allocationsBefore = tte_bench::allocationCount.load();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(operation());
    const double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
    const double records = static_cast<double>(state.iterations());
    state.counters["allocs/record"] =
        static_cast<double>(tte_bench::allocationCount.load() - allocationsBefore) / records;
    nanosPerRecord()[name] = nanos / records;
}

void BM_QuoteCopy(benchmark::State& state) {
    const algo::Quote quote = kolvex3bench::sampleQuote(255, 10);
    measure(state, "quote copy", [&] { return algo::Quote(quote); });
}

void BM_ToRynQuote(benchmark::State& state) {
    const algo::Quote quote = kolvex3bench::sampleQuote(255, 10);
    measure(state, "toRynQuote", [&] { return ryn::DataManager::toRynQuote(quote); });
}

void BM_BarCopy(benchmark::State& state) {
    const algo::KBar bar = sampleBar();
    measure(state, "bar copy", [&] { return algo::KBar(bar); });
}

void BM_ToRynBar(benchmark::State& state) {
    const algo::KBar bar = sampleBar();
    measure(state, "toRynBar", [&] { return ryn::DataManager::toRynBar(bar); });
}

BENCHMARK(BM_QuoteCopy);
BENCHMARK(BM_ToRynQuote);
BENCHMARK(BM_BarCopy);
BENCHMARK(BM_ToRynBar);

struct RatioReport {
    ~RatioReport() {
        const std::map<std::string, double>& measured = nanosPerRecord();
        const auto ratio = [&](const char* conversion, const char* baseline) {
            const auto converted = measured.find(conversion);
            const auto copied = measured.find(baseline);
            if (converted == measured.end() || copied == measured.end() || copied->second <= 0) return;
            std::printf("%-12s %10.1f ns   %-10s %10.1f ns   ratio %5.2f\n", conversion, converted->second, baseline,
                        copied->second, converted->second / copied->second);
        };
        std::printf("\n");
        ratio("toRynQuote", "quote copy");
        ratio("toRynBar", "bar copy");
    }
} ratioReport;

}  // namespace
