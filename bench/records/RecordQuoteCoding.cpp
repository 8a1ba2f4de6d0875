// Encoding and decoding of algo::Quote with five depth levels a side, with plain doubles
// (precision 255, a quote built locally) and with doubles compressed at two decimal places (as a
// peer sends it): nanoseconds and heap allocations per quote.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "QuoteBenchData.h"
#include "TteAllocationCounter.h"
#include "codec/TteReader.h"
#include "codec/TteWriter.h"

namespace {

using kolvex3bench::sampleQuote;

std::vector<char> encoded(const algo::Quote& quote) {
    sdkzif::TteWriter writer;
    quote.writeTo(writer);
    return writer.toBytes();
}

void reportPerQuote(benchmark::State& state, uint64_t allocationsBefore, std::size_t bytes) {
    const double quotes = static_cast<double>(state.iterations());
    state.counters["allocs/quote"] = static_cast<double>(
        tte_bench::allocationCount.load() - allocationsBefore) / quotes;
    state.counters["bytes/quote"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_QuoteEncode(benchmark::State& state) {
    const algo::Quote quote = sampleQuote(static_cast<uint8_t>(state.range(0)));
    const std::size_t bytes = encoded(quote).size();
    const uint64_t before = tte_bench::allocationCount.load();
    for (auto _ : state) {
        sdkzif::TteWriter writer;
        quote.writeTo(writer);
        benchmark::DoNotOptimize(writer.getBuffer());
    }
    reportPerQuote(state, before, bytes);
}

// A fresh quote per decode, as an incoming event gets.
void BM_QuoteDecode(benchmark::State& state) {
    const std::vector<char> bytes = encoded(sampleQuote(static_cast<uint8_t>(state.range(0))));
    const uint64_t before = tte_bench::allocationCount.load();
    for (auto _ : state) {
        algo::Quote quote;
        sdkzif::TteReader reader(bytes.data(), bytes.size());
        quote.readFrom(reader);
        benchmark::DoNotOptimize(quote.bids.data());
    }
    reportPerQuote(state, before, bytes.size());
}

// Decoding again into the same quote: its strings and depth lists are reused.
void BM_QuoteDecodeReused(benchmark::State& state) {
    const std::vector<char> bytes = encoded(sampleQuote(static_cast<uint8_t>(state.range(0))));
    algo::Quote quote;
    const uint64_t before = tte_bench::allocationCount.load();
    for (auto _ : state) {
        sdkzif::TteReader reader(bytes.data(), bytes.size());
        quote.readFrom(reader);
        benchmark::DoNotOptimize(quote.bids.data());
    }
    reportPerQuote(state, before, bytes.size());
}

BENCHMARK(BM_QuoteEncode)->Arg(255)->Arg(2);
BENCHMARK(BM_QuoteDecode)->Arg(255)->Arg(2);
BENCHMARK(BM_QuoteDecodeReused)->Arg(255)->Arg(2);

}  // namespace
