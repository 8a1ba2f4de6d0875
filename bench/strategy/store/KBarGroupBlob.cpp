// A day of minute bars as one stored blob: encode (group -> blob) and decode (blob -> group) of
// 240 bars, time per group and bytes of blob per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "strategy/store/KBarProxy.h"

namespace {

// Builds 240 bars one minute apart: timeStop starts at 1577928660000 and steps by 60000 ms. Open
// rises 0.01 per bar, and high and low sit at +0.05 and -0.04 from it. The totals scale with
// position: bar 1 has volume 10001 and totalVolume 20002.
algo::KBarGroup minuteBars() {
    algo::KBarGroup group;
    group.symbol = "600000.CS";
    group.timeSpan = 60;
    for (int32_t index = 0; index < 240; ++index) {
        algo::KBar bar;
        bar.symbol = group.symbol;
        bar.tradeDate = 20200102;
        bar.timeStop = 1577928660000 + 60000LL * index;
        bar.timeSpan = 60;
        bar.open = 10.0 + index * 0.01;
        bar.high = bar.open + 0.05;
        bar.low = bar.open - 0.04;
        bar.close = bar.open + 0.01;
        bar.volume = 10000 + index;
        bar.turnover = bar.volume * bar.close;
        bar.totalVolume = bar.volume * (index + 1);
        bar.totalTurnover = bar.turnover * (index + 1);
        bar.preClose = 9.98;
        group.bars.push_back(bar);
    }
    return group;
}

// Encoding has two steps, toBarGroupBin and then transToBin, and both are timed. The blob is
// cleared first so each pass writes into a string that already has its capacity.
void BM_EncodeGroupBlob(benchmark::State& state) {
    const algo::KBarGroup group = minuteBars();
    std::string blob;
    for (auto _ : state) {
        blob.clear();
        ryn::KBarProxy::transToBin(ryn::KBarProxy::toBarGroupBin(group), blob);
        benchmark::DoNotOptimize(blob.data());
    }
    // The group never changes, so the last blob's size holds for every iteration.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(blob.size()));
    state.counters["blob_bytes"] = static_cast<double>(blob.size());
}
BENCHMARK(BM_EncodeGroupBlob)->Unit(benchmark::kMicrosecond);

void BM_DecodeGroupBlob(benchmark::State& state) {
    std::string blob;
    // The blob is encoded once, before timing, so only the decode is measured.
    ryn::KBarProxy::transToBin(ryn::KBarProxy::toBarGroupBin(minuteBars()), blob);
    for (auto _ : state) {
        // A new group each iteration, so its construction and destruction are timed along with the
        // decode.
        algo::KBarGroup group;
        ryn::KBarProxy::binToBarGroup(blob, group);
        benchmark::DoNotOptimize(group.bars.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(blob.size()));
    state.counters["blob_bytes"] = static_cast<double>(blob.size());
}
BENCHMARK(BM_DecodeGroupBlob)->Unit(benchmark::kMicrosecond);

}  // namespace
