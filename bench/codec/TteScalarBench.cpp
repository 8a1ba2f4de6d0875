// Reading and writing a run of mixed scalar fields: integers of every width, plain and
// compressed doubles, a float, a bool, short and empty strings (time per field).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TteAllocationCounter.h"
#include "codec/TteReader.h"
#include "codec/TteWriter.h"

namespace
{

// Must equal the number of writes in writeFields and reads in readFields (16 each), because
// ns_per_field divides each iteration's time by it.
constexpr int kFieldCount = 16;

// Writes sixteen scalars under rising tags 0 to 14 and then 20; readFields reads the same tags in
// the same order. The string is static, so building it stays out of the timed loop.
void writeFields(sdkzif::TteWriter& writer)
{
    static const std::string symbol = "600000.CS";
    writer.write(int32_t(20240102), 0);
    writer.write(int64_t(1704160800000LL), 1);
    writer.write(int32_t(7), 2);
    writer.write(int32_t(-300), 3);
    writer.write(int64_t(0), 4);
    writer.write(char(1), 5);
    writer.write(symbol, 6);
    writer.write(std::string(), 7);
    writer.write(10.25, 8);
    writer.write(10.31, 9);
    writer.write(10.02, 10);
    writer.write(1234567.5, 11);
    writer.write(0.5f, 12);
    writer.write(int64_t(5000000000LL), 13);
    writer.write(int16_t(1000), 14);
    writer.write(99.99, 20);
}

// The read targets, one per written tag. BM_ReadMixedScalars reuses a single instance across
// iterations, so no Fields is built inside the timed loop.
struct Fields
{
    int32_t date = 0, count = 0, delta = 0, small = 0;
    int64_t stamp = 0, zero = 0, large = 0;
    char flag = 0;
    std::string symbol, empty;
    double last = 0, high = 0, low = 0, amount = 0, limit = 0;
    float ratio = 0;
};

void readFields(sdkzif::TteReader& reader, Fields& fields)
{
    reader.read(fields.date, 0, true);
    reader.read(fields.stamp, 1, false);
    reader.read(fields.count, 2, false);
    reader.read(fields.delta, 3, false);
    reader.read(fields.zero, 4, false);
    reader.read(fields.flag, 5, false);
    reader.read(fields.symbol, 6, false);
    reader.read(fields.empty, 7, false);
    reader.read(fields.last, 8, false);
    reader.read(fields.high, 9, false);
    reader.read(fields.low, 10, false);
    reader.read(fields.amount, 11, false);
    reader.read(fields.ratio, 12, false);
    reader.read(fields.large, 13, false);
    reader.read(fields.small, 14, false);
    reader.read(fields.limit, 20, false);
}

// Encodes once at the given precision, giving both the byte count and the read input.
std::vector<char> encodedFields(uint8_t precision)
{
    sdkzif::TteWriter writer;
    writer.setPrecision(precision);
    writeFields(writer);
    return writer.toBytes();
}

void reportPerField(benchmark::State& state, uint64_t allocationsBefore, uint64_t bytesPerRun)
{
    state.counters["ns_per_field"] = benchmark::Counter(
        kFieldCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_run"] = benchmark::Counter(
        static_cast<double>(tte_bench::allocationCount.load() - allocationsBefore) / state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerRun));
}

void BM_WriteMixedScalars(benchmark::State& state)
{
    const uint8_t precision = static_cast<uint8_t>(state.range(0));
    const uint64_t bytes = encodedFields(precision).size();
    const uint64_t before = tte_bench::allocationCount.load();
    for (auto _ : state)
    {
        sdkzif::TteWriter writer;
        // Sets the precision before any field is written, as encodedFields does, so the timed
        // writes produce the bytes that were counted.
        writer.setPrecision(precision);
        writeFields(writer);
        benchmark::DoNotOptimize(writer.getBuffer());
    }
    reportPerField(state, before, bytes);
}

void BM_ReadMixedScalars(benchmark::State& state)
{
    const std::vector<char> input = encodedFields(static_cast<uint8_t>(state.range(0)));
    Fields fields;
    const uint64_t before = tte_bench::allocationCount.load();
    for (auto _ : state)
    {
        // Only the reader is rebuilt each iteration, over the same encoded bytes; the fields are
        // overwritten in place.
        sdkzif::TteReader reader(input.data(), input.size());
        readFields(reader, fields);
        benchmark::DoNotOptimize(fields);
    }
    reportPerField(state, before, input.size());
}

}  // namespace

// Argument: the writer's precision (255 plain doubles, 2 compressed).
BENCHMARK(BM_WriteMixedScalars)->Arg(255)->Arg(2);
BENCHMARK(BM_ReadMixedScalars)->Arg(255)->Arg(2);
