// The daily field store with a market's worth of symbols: one date of 4000 symbols written in
// one transaction, and one field read back for the same 4000 symbols.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchScratchDirectory.h"
#include "strategy/store/DataHelper.h"
#include "util/TC_Logger.h"

namespace {

// The symbols are 600000.CS through 603999.CS.
constexpr int kSymbolCount = 4000;

// Builds a new list on every call, and values() calls it again each time.
std::vector<std::string> symbols() {
    std::vector<std::string> list;
    for (int i = 0; i < kSymbolCount; ++i) list.push_back(std::to_string(600000 + i) + ".CS");
    return list;
}

// Maps each symbol, in list order, to seed + i * 0.01. With seed 10, 600000.CS maps to 10.0 and
// 600002.CS to 10.02.
std::map<std::string, double> values(int32_t seed) {
    std::map<std::string, double> map;
    int i = 0;
    for (const std::string& symbol : symbols()) map[symbol] = seed + i++ * 0.01;
    return map;
}

void BM_WriteOneDateOf4000Symbols(benchmark::State& state) {
    sdkzif::globalLogger().setLogLevel("ERROR");
    kolvex3bench::BenchScratchDirectory root("bench-datahelper");
    ryn::DataHelper store;
    store.init(root.path());
    const std::map<std::string, double> data = values(10);
    // The date goes up by one each iteration, so every timed write goes to a date not written
    // before. The third iteration writes 20200104.
    int32_t date = 20200102;
    for (auto _ : state) {
        // One write covers all 4000 symbols of one date. Items processed are counted per symbol.
        if (store.writeDailyFieldLocal(date++, "close", data) != 0) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * kSymbolCount);
}
BENCHMARK(BM_WriteOneDateOf4000Symbols)->Unit(benchmark::kMicrosecond);

void BM_ReadOneFieldFor4000Symbols(benchmark::State& state) {
    sdkzif::globalLogger().setLogLevel("ERROR");
    kolvex3bench::BenchScratchDirectory root("bench-datahelper");
    ryn::DataHelper store;
    store.init(root.path());
    // Ten dates from 20200102 to 20200111 are written before timing, each seeded with its own
    // date. The read of 20200106 therefore finds 20200106 + i * 0.01 for symbol i. These writes'
    // return codes are not checked.
    for (int32_t date = 20200102; date < 20200112; ++date) store.writeDailyFieldLocal(date, "close", values(date));
    const std::vector<std::string> list = symbols();
    for (auto _ : state) {
        // The map is declared inside the loop, so each read starts from an empty map.
        std::unordered_map<std::string, double> read;
        // A read fails on a nonzero code, or when fewer or more values come back than symbols were
        // asked for.
        if (store.getDailyFieldValuesLocal(20200106, "close", list, read) != 0 || read.size() != list.size()) {
            state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * kSymbolCount);
}
BENCHMARK(BM_ReadOneFieldFor4000Symbols)->Unit(benchmark::kMicrosecond);

}  // namespace
