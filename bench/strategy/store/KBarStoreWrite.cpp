// Writing one trade date of a market to the K-bar store: 4000 symbols x 240 one-minute bars, one
// blob per symbol, in one transaction into a fresh file.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchScratchDirectory.h"
#include "KBarBenchData.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"

namespace {

constexpr int kSymbolCount = 4000;

void BM_SaveTradeDateOf4000Symbols(benchmark::State& state) {
    sdkzif::globalLogger().setLogLevel("ERROR");
    kolvex3bench::BenchScratchDirectory root("bench-kbar-write");
    ryn::KBarSqliteProxy store;
    store.init(root.path(), true);

    algo::KBarList list;
    list.binType = 3;
    int64_t blobBytes = 0;
    for (int i = 0; i < kSymbolCount; ++i) {
        const std::string symbol = std::to_string(600000 + i) + ".CS";
        list.binBufKey.push_back(symbol);
        list.binBuf.push_back(kolvex3bench::minuteGroupBlob(symbol, 20190102));
        blobBytes += static_cast<int64_t>(list.binBuf.back().size());
    }

    int32_t date = 20190102;
    int64_t fileSize = 0;
    for (auto _ : state) {
        if (store.saveBarList(date, 2, 1, list, false) != 0) state.SkipWithError("save failed");
        state.PauseTiming();
        fileSize = sdkzif::TC_FileUtil::getFileSize(store.getDatabasePath(date));
        ++date;  // a fresh file each time: the date's first save
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSymbolCount);
    state.SetBytesProcessed(state.iterations() * blobBytes);
    state.counters["file_MB"] = static_cast<double>(fileSize) / 1e6;
    state.counters["blob_bytes_per_symbol"] = static_cast<double>(blobBytes) / kSymbolCount;
}
BENCHMARK(BM_SaveTradeDateOf4000Symbols)->Unit(benchmark::kMillisecond);

}  // namespace
