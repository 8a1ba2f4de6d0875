// Encoding and decoding a quote-like record (a dozen scalars, two 5-level price/volume lists of
// records) and a list of 240 bar-like records, at precision 255 (plain doubles) and 2
// (compressed): time per record, throughput and allocations per record.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TteAllocationCounter.h"
#include "codec/TteReader.h"
#include "codec/TteStructBase.h"
#include "codec/TteWriter.h"

namespace
{

// A record of two fields under tags 0 and 1. writeTo leaves out any field that is 0, so a zero
// price or volume takes no space in the encoding.
struct Level : sdkzif::TteStructBase
{
    double price = 0;
    int64_t volume = 0;

    std::string getClassName() const override { return "bench::Level"; }
    void readFrom(sdkzif::TteReader& reader)
    {
        // Both fields are zeroed first because writeTo omits zero values, so a field absent from
        // the input has to start from 0.
        price = 0;
        volume = 0;
        reader.beginRecord();
        reader.read(price, 0, false);
        reader.read(volume, 1, false);
        reader.endRecord(precision);
    }
    void writeTo(sdkzif::TteWriter& writer) const
    {
        writer.beginRecord(precision);
        if (price != 0)
            writer.write(price, 0);
        if (volume != 0)
            writer.write(volume, 1);
        writer.endRecord();
    }
};

// Fifteen fields under tags 0 to 14, all written unconditionally, openInterest too even though the
// sample sets it to 0. The two depth lists hold Level records, each with its own precision field.
struct Quote : sdkzif::TteStructBase
{
    std::string symbol;
    int32_t tradeDate = 0;
    int64_t timeStamp = 0;
    double last = 0, open = 0, high = 0, low = 0, preClose = 0;
    int64_t volume = 0;
    double turnover = 0, upperLimit = 0, lowerLimit = 0;
    int64_t openInterest = 0;
    std::vector<Level> bids, asks;

    std::string getClassName() const override { return "bench::Quote"; }
    // Reads every tag that writeTo writes, in the same order. It does not reset its fields first;
    // decodeBenchmark builds a fresh Quote each iteration, so every decode starts from default
    // values.
    void readFrom(sdkzif::TteReader& reader)
    {
        reader.beginRecord();
        reader.read(symbol, 0, false);
        reader.read(tradeDate, 1, false);
        reader.read(timeStamp, 2, false);
        reader.read(last, 3, false);
        reader.read(open, 4, false);
        reader.read(high, 5, false);
        reader.read(low, 6, false);
        reader.read(preClose, 7, false);
        reader.read(volume, 8, false);
        reader.read(turnover, 9, false);
        reader.read(upperLimit, 10, false);
        reader.read(lowerLimit, 11, false);
        reader.read(openInterest, 12, false);
        reader.read(bids, 13, false);
        reader.read(asks, 14, false);
        reader.endRecord(precision);
    }
    void writeTo(sdkzif::TteWriter& writer) const
    {
        writer.beginRecord(precision);
        writer.write(symbol, 0);
        writer.write(tradeDate, 1);
        writer.write(timeStamp, 2);
        writer.write(last, 3);
        writer.write(open, 4);
        writer.write(high, 5);
        writer.write(low, 6);
        writer.write(preClose, 7);
        writer.write(volume, 8);
        writer.write(turnover, 9);
        writer.write(upperLimit, 10);
        writer.write(lowerLimit, 11);
        writer.write(openInterest, 12);
        writer.write(bids, 13);
        writer.write(asks, 14);
        writer.endRecord();
    }
};

// Tags 0 to 15 are written unconditionally, and tag 16 is neither written nor read. isSuspended
// goes under tag 17 only when it is non-zero, so the sample bars, which leave it 0, never carry
// it.
struct Bar : sdkzif::TteStructBase
{
    std::string symbol;
    int32_t tradeDate = 0;
    int64_t timeStop = 0;
    int32_t timeSpan = 0;
    double high = 0, low = 0, open = 0, close = 0;
    int64_t volume = 0;
    double turnover = 0;
    int64_t totalVolume = 0;
    double totalTurnover = 0, preClose = 0, position = 0, settle = 0, preSettle = 0;
    int32_t isSuspended = 0;

    std::string getClassName() const override { return "bench::Bar"; }
    void readFrom(sdkzif::TteReader& reader)
    {
        reader.beginRecord();
        reader.read(symbol, 0, false);
        reader.read(tradeDate, 1, false);
        reader.read(timeStop, 2, false);
        reader.read(timeSpan, 3, false);
        reader.read(high, 4, false);
        reader.read(low, 5, false);
        reader.read(open, 6, false);
        reader.read(close, 7, false);
        reader.read(volume, 8, false);
        reader.read(turnover, 9, false);
        reader.read(totalVolume, 10, false);
        reader.read(totalTurnover, 11, false);
        reader.read(preClose, 12, false);
        reader.read(position, 13, false);
        reader.read(settle, 14, false);
        reader.read(preSettle, 15, false);
        reader.read(isSuspended, 17, false);
        reader.endRecord(precision);
    }
    void writeTo(sdkzif::TteWriter& writer) const
    {
        writer.beginRecord(precision);
        writer.write(symbol, 0);
        writer.write(tradeDate, 1);
        writer.write(timeStop, 2);
        writer.write(timeSpan, 3);
        writer.write(high, 4);
        writer.write(low, 5);
        writer.write(open, 6);
        writer.write(close, 7);
        writer.write(volume, 8);
        writer.write(turnover, 9);
        writer.write(totalVolume, 10);
        writer.write(totalTurnover, 11);
        writer.write(preClose, 12);
        writer.write(position, 13);
        writer.write(settle, 14);
        writer.write(preSettle, 15);
        if (isSuspended != 0)
            writer.write(isSuspended, 17);
        writer.endRecord();
    }
};

// Wraps the bars as one vector field under tag 0, so a whole list is a single record, with 240
// nested Bar records in the sample.
struct BarList : sdkzif::TteStructBase
{
    std::vector<Bar> bars;

    std::string getClassName() const override { return "bench::BarList"; }
    void readFrom(sdkzif::TteReader& reader)
    {
        reader.beginRecord();
        reader.read(bars, 0, false);
        reader.endRecord(precision);
    }
    void writeTo(sdkzif::TteWriter& writer) const
    {
        writer.beginRecord(precision);
        writer.write(bars, 0);
        writer.endRecord();
    }
};

Quote sampleQuote(uint8_t precision)
{
    Quote quote;
    quote.precision = precision;
    quote.symbol = "600000.CS";
    quote.tradeDate = 20240102;
    quote.timeStamp = 1704160800500LL;
    quote.last = 10.25;
    quote.open = 10.1;
    quote.high = 10.31;
    quote.low = 10.02;
    quote.preClose = 10.08;
    quote.volume = 123456700;
    quote.turnover = 1265432109.57;
    quote.upperLimit = 11.09;
    quote.lowerLimit = 9.07;
    quote.openInterest = 0;
    for (int level = 0; level < 5; ++level)
    {
        Level bid, ask;
        bid.precision = ask.precision = precision;
        bid.price = 10.25 - 0.01 * level;
        ask.price = 10.26 + 0.01 * level;
        bid.volume = 1000 * (level + 1);
        ask.volume = 1500 * (level + 1);
        quote.bids.push_back(bid);
        quote.asks.push_back(ask);
    }
    return quote;
}

// Builds 240 bars whose timeStop advances by 60000 each. open cycles through 17 values, 3400.2 +
// 0.2 * (minute % 17), so minute 20 opens at 3400.8. high, low and close are fixed offsets from
// open (+1.4, -1.2, +0.6), and settle and isSuspended stay 0.
BarList sampleBars(uint8_t precision)
{
    BarList list;
    list.precision = precision;
    for (int minute = 0; minute < 240; ++minute)
    {
        Bar bar;
        bar.precision = precision;
        bar.symbol = "IF2401.CF";
        bar.tradeDate = 20240102;
        bar.timeStop = 1704159000000LL + 60000LL * minute;
        bar.timeSpan = 60;
        bar.open = 3400.2 + 0.2 * (minute % 17);
        bar.high = bar.open + 1.4;
        bar.low = bar.open - 1.2;
        bar.close = bar.open + 0.6;
        bar.volume = 800 + minute;
        bar.turnover = 815654321.6 + minute;
        bar.totalVolume = 800LL * (minute + 1);
        bar.totalTurnover = 815654321.6 * (minute + 1);
        bar.preClose = 3398.4;
        bar.position = 150234;
        bar.settle = 0;
        bar.preSettle = 3399.0;
        list.bars.push_back(bar);
    }
    return list;
}

// Encodes once, outside any timed loop. Both the byte count and the decode input come from here.
template <typename Record>
std::vector<char> encode(const Record& record)
{
    sdkzif::TteWriter writer;
    record.writeTo(writer);
    return writer.toBytes();
}

// Publishes the run's figures: bytes and records processed as rates, plus three custom counters.
// allocationsBefore has to be read just before the timed loop and this called right after it, or
// allocations outside the loop get counted.
void report(benchmark::State& state, uint64_t allocationsBefore, uint64_t bytesPerRun, int recordsPerRun)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerRun));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * recordsPerRun));
    // Takes the rate over iterations and then inverts it, giving seconds per record. With 240
    // records a run and 1000 iterations in 0.024 s, the rate is 10,000,000 records/s, which
    // inverts to 1e-7 s, i.e. 100 ns per bar.
    state.counters["ns_per_record"] = benchmark::Counter(
        recordsPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Divides all allocations counted during the loop by all records encoded or decoded. The
    // baseline is read after setup, so building the sample and encoding it once are not counted.
    state.counters["allocs_per_record"] = benchmark::Counter(
        static_cast<double>(tte_bench::allocationCount.load() - allocationsBefore) /
        (static_cast<double>(state.iterations()) * recordsPerRun));
    // Encoded size per record. For the bar list, the whole list's bytes are divided by 240, so the
    // list wrapper's overhead is spread over the bars.
    state.counters["bytes_per_record"] = static_cast<double>(bytesPerRun) / recordsPerRun;
}

template <typename Record>
void encodeBenchmark(benchmark::State& state, const Record& record, int recordsPerRun)
{
    // Measures the encoded size once before the loop. It is the same every iteration because the
    // record never changes.
    const uint64_t bytes = encode(record).size();
    const uint64_t before = tte_bench::allocationCount.load();
    for (auto _ : state)
    {
        // A fresh writer per iteration, so the writer's construction and buffer growth are part of
        // each measured encode.
        sdkzif::TteWriter writer;
        record.writeTo(writer);
        // Keeps the buffer observable so the compiler cannot drop the writes.
        benchmark::DoNotOptimize(writer.getBuffer());
    }
    report(state, before, bytes, recordsPerRun);
}

template <typename Record>
void decodeBenchmark(benchmark::State& state, const Record& record, int recordsPerRun)
{
    const std::vector<char> input = encode(record);
    const uint64_t before = tte_bench::allocationCount.load();
    for (auto _ : state)
    {
        // A fresh record each iteration. Quote and Bar readFrom do not reset their fields, so a
        // new record gives every decode the same starting state, and its vector allocations are
        // counted.
        Record decoded;
        sdkzif::TteReader reader(input.data(), input.size());
        decoded.readFrom(reader);
        benchmark::DoNotOptimize(decoded);
    }
    report(state, before, input.size(), recordsPerRun);
}

void BM_EncodeQuote(benchmark::State& state)
{
    // state.range(0) is the precision argument (255 or 2), which fits in uint8_t. Each iteration
    // handles one quote.
    encodeBenchmark(state, sampleQuote(static_cast<uint8_t>(state.range(0))), 1);
}

void BM_DecodeQuote(benchmark::State& state)
{
    decodeBenchmark(state, sampleQuote(static_cast<uint8_t>(state.range(0))), 1);
}

void BM_EncodeBarList240(benchmark::State& state)
{
    // 240 must match the loop count in sampleBars, or every per-record figure is off by their
    // ratio.
    encodeBenchmark(state, sampleBars(static_cast<uint8_t>(state.range(0))), 240);
}

void BM_DecodeBarList240(benchmark::State& state)
{
    decodeBenchmark(state, sampleBars(static_cast<uint8_t>(state.range(0))), 240);
}

}  // namespace

// Argument: the records' precision byte (255 plain doubles, 2 compressed).
BENCHMARK(BM_EncodeQuote)->Arg(255)->Arg(2);
BENCHMARK(BM_DecodeQuote)->Arg(255)->Arg(2);
BENCHMARK(BM_EncodeBarList240)->Arg(255)->Arg(2);
BENCHMARK(BM_DecodeBarList240)->Arg(255)->Arg(2);
