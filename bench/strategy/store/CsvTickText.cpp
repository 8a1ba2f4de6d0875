// Reading tick text: lines per second for lines without depth and with five levels a side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "strategy/store/CSVFormat.h"

namespace {

// Builds one tick line: a run of fixed fields, then for each of the two sides the level count
// followed by that many ",100,price" pairs, then five trailing fields. Only the millisecond part
// of the first timestamp changes, as 100 + index % 900: index 950 gives 150.
std::string tickLine(int32_t index, int32_t levels) {
    std::string line = "L1,600000.CS,10.1,10.2,300,400,10.15,5,50.75,100000,1015000,10.5,9.9,10.0,10.05,"
                       "20200102-093000-" + std::to_string(100 + index % 900) +
                       ",20200102-093000-600,20200102,20200102-093000-400,0,11.0,9.0,1234";
    for (int32_t side = 0; side < 2; ++side) {
        line += "," + std::to_string(levels);
        // std::to_string of a double prints six decimals, so level 2 appends ",100,10.020000".
        for (int32_t level = 0; level < levels; ++level) line += ",100," + std::to_string(10 + level * 0.01);
    }
    return line + "," + std::to_string(index) + ",10.01,10.02,10.03,3\n";
}

void BM_LoadTickText(benchmark::State& state) {
    const int32_t levels = static_cast<int32_t>(state.range(0));
    constexpr int32_t kLines = 4800;
    std::string text;
    // The text is built once, outside the timed loop. With 0 levels each side adds only ",0".
    for (int32_t index = 0; index < kLines; ++index) text += tickLine(index, levels);
    for (auto _ : state) {
        std::vector<algo::Quote> quotes;
        quotes.reserve(kLines);
        ryn::CSVFormat::loadString(text, quotes);
        // Keeps the parsed quotes alive so the load is not dropped as unused work.
        benchmark::DoNotOptimize(quotes.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);  // items: lines
    // Bytes per second are reckoned over the whole text, so the two level counts can also be
    // compared by throughput.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadTickText)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
