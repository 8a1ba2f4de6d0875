// The tag/type codec next to protobuf on the same values: a quote with five depth levels a side
// and a list of 240 one-minute bars, as records of the tables and as the equivalent protobuf
// messages of QuoteAndBarsAgainstProtobuf.proto. Encodes into a fresh and into a reused writer
// (string for protobuf), decodes into a fresh and into a reused record (message). Our side runs
// with plain doubles (precision 255) and with compressed numbers (precision 2, as a peer sends).
// When the binary ends it prints, per case, nanoseconds and allocations per quote or per bar of
// each codec in CPU time (the best of its runs: run with --benchmark_repetitions on a busy machine) and the
// ratio of ours to protobuf's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "KBarBenchData.h"
#include "QuoteAndBarsAgainstProtobuf.pb.h"
#include "QuoteBenchData.h"
#include "ThreadCpuTime.h"
#include "TteAllocationCounter.h"
#include "codec/TteReader.h"
#include "codec/TteWriter.h"
#include "records/algo/KBarList.h"

namespace {

namespace pb = kolvex3bench::pb;

// The trade date handed to minuteBarsOfDay for every bar in the list.
constexpr int32_t kBarDate = 20190603;
// Units per iteration for the bar cases. measure divides each iteration's time and allocations by
// it to give figures per bar.
constexpr double kBarsPerList = kolvex3bench::kBarsPerDay;

// ---- the same values as protobuf messages ----

void fillLevels(const std::vector<algo::QtyPrice>& levels,
                google::protobuf::RepeatedPtrField<pb::QtyPrice>& out) {
    // Each depth level becomes one appended message with the same quantity and price.
    for (const algo::QtyPrice& level : levels) {
        pb::QtyPrice* added = out.Add();
        added->set_quantity(level.quantity);
        added->set_price(level.price);
    }
}

// Copies every quote field, both depth lists included, into the protobuf message so the two codecs
// encode the same values. The protobuf benchmarks always build it from the precision-255 sample.
pb::Quote protobufQuote(const algo::Quote& quote) {
    pb::Quote out;
    out.set_symbol(quote.symbol);
    out.set_bid(quote.bid);
    out.set_ask(quote.ask);
    out.set_bidvol(quote.bidVol);
    out.set_askvol(quote.askVol);
    out.set_last(quote.last);
    out.set_lastvolume(quote.lastVolume);
    out.set_lastturnover(quote.lastTurnover);
    out.set_totalvolume(quote.totalVolume);
    out.set_totalturnover(quote.totalTurnover);
    out.set_high(quote.high);
    out.set_low(quote.low);
    out.set_open(quote.open);
    out.set_close(quote.close);
    out.set_timestamp(quote.timeStamp);
    out.set_timesent(quote.timeSent);
    out.set_tradedate(quote.tradeDate);
    out.set_timeexch(quote.timeExch);
    out.set_stale(quote.stale);
    out.set_ceil(quote.ceil);
    out.set_floor(quote.floor);
    out.set_position(quote.position);
    fillLevels(quote.bids, *out.mutable_bids());
    fillLevels(quote.asks, *out.mutable_asks());
    out.set_sequenceno(quote.sequenceNo);
    out.set_preclose(quote.preClose);
    out.set_presettle(quote.preSettle);
    out.set_settle(quote.settle);
    out.set_timespan(quote.timeSpan);
    return out;
}

// Appends one pb::KBar per bar, copied field by field.
pb::KBarList protobufBars(const std::vector<algo::KBar>& bars) {
    pb::KBarList out;
    for (const algo::KBar& bar : bars) {
        pb::KBar* added = out.add_data();
        added->set_symbol(bar.symbol);
        added->set_tradedate(bar.tradeDate);
        added->set_timestop(bar.timeStop);
        added->set_timespan(bar.timeSpan);
        added->set_high(bar.high);
        added->set_low(bar.low);
        added->set_open(bar.open);
        added->set_close(bar.close);
        added->set_volume(bar.volume);
        added->set_turnover(bar.turnover);
        added->set_totalvolume(bar.totalVolume);
        added->set_totalturnover(bar.totalTurnover);
        added->set_preclose(bar.preClose);
        added->set_position(bar.position);
        added->set_settle(bar.settle);
        added->set_presettle(bar.preSettle);
        added->set_issuspended(bar.isSuspended);
    }
    return out;
}

// Sets the precision on the list and on each bar, since each bar is a nested record with its own
// precision field.
algo::KBarList barList(uint8_t precision) {
    algo::KBarList list;
    list.precision = precision;
    list.data = kolvex3bench::minuteBarsOfDay("600000.CS", kBarDate);
    for (algo::KBar& bar : list.data) bar.precision = precision;
    return list;
}

// Encodes once, outside the timed loop, giving the input for the decode cases.
template <typename Record>
std::vector<char> encoded(const Record& record) {
    sdkzif::TteWriter writer;
    record.writeTo(writer);
    return writer.toBytes();
}

// ---- figures per case, printed at the end ----

struct Figures {
    // Nanoseconds of thread CPU time per unit. A value of 0 also marks a slot not yet filled,
    // which measure relies on when keeping the best run.
    double ns = 0;
    double allocations = 0;
};

// Holds one protobuf figure per case and one of ours per precision. The report prints a row for
// each precision, all against the same protobuf figure.
struct CaseFigures {
    Figures protobuf;
    std::map<int64_t, Figures> ours;  // by precision
};

// Guards the table, which is written by measure and read by the report at exit.
std::mutex figuresMutex;
std::map<std::string, CaseFigures>& figures() {
    // Allocated and never freed, so the table outlives static destruction. ratioReport's
    // destructor reads it at exit, and a function-local static object first built during the runs
    // would be destroyed before ratioReport.
    static auto* table = new std::map<std::string, CaseFigures>();
    return *table;
}

// The time this thread ran: the time it waited for a core does not count against either codec.
double threadCpuSeconds() { return kolvex3bench::threadCpuNs() * 1e-9; }

// Runs the body once per iteration and records time and allocations per unit (quote or bar).
// `precision` is our side's precision, or -1 for protobuf.
template <typename Body>
void measure(benchmark::State& state, const char* name, int64_t precision, double unitsPerIteration, Body body) {
    // The allocation baseline and start time are read just before the loop, so building the inputs
    // falls outside both figures.
    const uint64_t allocationsBefore = tte_bench::allocationCount.load();
    const double started = threadCpuSeconds();
    for (auto _ : state) body();
    const double seconds = threadCpuSeconds() - started;
    const double units = static_cast<double>(state.iterations()) * unitsPerIteration;
    Figures measured;
    // Converts to nanoseconds per unit. For example, 0.048 s of CPU for 1000 iterations of a
    // 240-bar list is 48,000,000 ns / 240,000 bars = 200 ns per bar.
    measured.ns = seconds * 1e9 / units;
    // Divides every allocation counted while the loop ran by the same number of units.
    measured.allocations = static_cast<double>(tte_bench::allocationCount.load() - allocationsBefore) / units;
    state.counters["ns/unit"] = measured.ns;
    state.counters["allocs/unit"] = measured.allocations;
    std::lock_guard<std::mutex> lock(figuresMutex);
    // operator[] adds the case on its first run. The name string groups our runs and protobuf's
    // under one case.
    CaseFigures& entry = figures()[name];
    // A negative precision selects protobuf's slot; otherwise ours is kept under its precision,
    // and the slot is created if new.
    Figures& kept = precision < 0 ? entry.protobuf : entry.ours[precision];
    // The best of the runs (repetitions included): other load on the machine only slows a run.
    if (kept.ns == 0 || measured.ns < kept.ns) kept = measured;
}

// ---- the quote ----

void BM_QuoteEncodeReusedWriter_Tte(benchmark::State& state) {
    const algo::Quote quote = kolvex3bench::sampleQuote(static_cast<uint8_t>(state.range(0)));
    sdkzif::TteWriter writer;
    measure(state, "quote encode, reused writer", state.range(0), 1, [&] {
        // clear() empties the writer before each encode, so each iteration writes exactly one
        // quote into a writer built outside the loop.
        writer.clear();
        quote.writeTo(writer);
        benchmark::DoNotOptimize(writer.getBuffer());
    });
}

void BM_QuoteEncodeReusedWriter_Protobuf(benchmark::State& state) {
    const pb::Quote quote = protobufQuote(kolvex3bench::sampleQuote(255));
    std::string out;
    measure(state, "quote encode, reused writer", -1, 1, [&] {
        // SerializeToString replaces the string's content, and the same string object is reused
        // across iterations.
        quote.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_QuoteEncodeFreshWriter_Tte(benchmark::State& state) {
    const algo::Quote quote = kolvex3bench::sampleQuote(static_cast<uint8_t>(state.range(0)));
    measure(state, "quote encode, fresh writer", state.range(0), 1, [&] {
        // Built inside the loop, so the writer's construction and buffer growth count in each
        // encode.
        sdkzif::TteWriter writer;
        quote.writeTo(writer);
        benchmark::DoNotOptimize(writer.getBuffer());
    });
}

void BM_QuoteEncodeFreshWriter_Protobuf(benchmark::State& state) {
    const pb::Quote quote = protobufQuote(kolvex3bench::sampleQuote(255));
    measure(state, "quote encode, fresh writer", -1, 1, [&] {
        // A new string per iteration, the protobuf counterpart of the fresh writer.
        std::string out;
        quote.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_QuoteDecodeFreshRecord_Tte(benchmark::State& state) {
    const std::vector<char> bytes = encoded(kolvex3bench::sampleQuote(static_cast<uint8_t>(state.range(0))));
    measure(state, "quote decode, fresh record", state.range(0), 1, [&] {
        // Constructed per iteration, so building the record and its level vectors is part of the
        // measurement.
        algo::Quote quote;
        sdkzif::TteReader reader(bytes.data(), bytes.size());
        quote.readFrom(reader);
        // Touching the decoded bids keeps the decode observable.
        benchmark::DoNotOptimize(quote.bids.data());
    });
}

void BM_QuoteDecodeFreshRecord_Protobuf(benchmark::State& state) {
    const std::string bytes = protobufQuote(kolvex3bench::sampleQuote(255)).SerializeAsString();
    measure(state, "quote decode, fresh record", -1, 1, [&] {
        pb::Quote quote;
        // ParseFromArray clears the message before parsing, so each iteration starts from an empty
        // quote.
        quote.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(quote.bids().data());
    });
}

void BM_QuoteDecodeReusedRecord_Tte(benchmark::State& state) {
    const std::vector<char> bytes = encoded(kolvex3bench::sampleQuote(static_cast<uint8_t>(state.range(0))));
    // Built once outside the loop; every iteration decodes into this same record.
    algo::Quote quote;
    measure(state, "quote decode, reused record", state.range(0), 1, [&] {
        sdkzif::TteReader reader(bytes.data(), bytes.size());
        quote.readFrom(reader);
        benchmark::DoNotOptimize(quote.bids.data());
    });
}

void BM_QuoteDecodeReusedRecord_Protobuf(benchmark::State& state) {
    const std::string bytes = protobufQuote(kolvex3bench::sampleQuote(255)).SerializeAsString();
    // One message serves all iterations. ParseFromArray clears it before each parse, so each
    // result holds only the newly parsed quote.
    pb::Quote quote;
    measure(state, "quote decode, reused record", -1, 1, [&] {
        quote.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(quote.bids().data());
    });
}

// ---- the list of 240 bars, figures per bar ----

void BM_BarsEncodeReusedWriter_Tte(benchmark::State& state) {
    const algo::KBarList list = barList(static_cast<uint8_t>(state.range(0)));
    sdkzif::TteWriter writer;
    measure(state, "240 bars encode, reused writer", state.range(0), kBarsPerList, [&] {
        // As in the quote case, the writer is cleared before each encode. There is no fresh-writer
        // case for the bars.
        writer.clear();
        list.writeTo(writer);
        benchmark::DoNotOptimize(writer.getBuffer());
    });
}

void BM_BarsEncodeReusedWriter_Protobuf(benchmark::State& state) {
    // protobufBars reads only the bar vector, so the list's own precision plays no part on this
    // side.
    const pb::KBarList list = protobufBars(barList(255).data);
    std::string out;
    measure(state, "240 bars encode, reused writer", -1, kBarsPerList, [&] {
        list.SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_BarsDecodeFreshRecord_Tte(benchmark::State& state) {
    const std::vector<char> bytes = encoded(barList(static_cast<uint8_t>(state.range(0))));
    measure(state, "240 bars decode, fresh record", state.range(0), kBarsPerList, [&] {
        // A fresh list per iteration, so the vector of bars is built anew each time.
        algo::KBarList list;
        sdkzif::TteReader reader(bytes.data(), bytes.size());
        list.readFrom(reader);
        benchmark::DoNotOptimize(list.data.data());
    });
}

void BM_BarsDecodeFreshRecord_Protobuf(benchmark::State& state) {
    const std::string bytes = protobufBars(barList(255).data).SerializeAsString();
    measure(state, "240 bars decode, fresh record", -1, kBarsPerList, [&] {
        pb::KBarList list;
        list.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(list.data().data());
    });
}

void BM_BarsDecodeReusedRecord_Tte(benchmark::State& state) {
    const std::vector<char> bytes = encoded(barList(static_cast<uint8_t>(state.range(0))));
    // Built once; every iteration decodes the 240 bars into this same list.
    algo::KBarList list;
    measure(state, "240 bars decode, reused record", state.range(0), kBarsPerList, [&] {
        sdkzif::TteReader reader(bytes.data(), bytes.size());
        list.readFrom(reader);
        benchmark::DoNotOptimize(list.data.data());
    });
}

void BM_BarsDecodeReusedRecord_Protobuf(benchmark::State& state) {
    const std::string bytes = protobufBars(barList(255).data).SerializeAsString();
    // One message for all iterations, cleared by each ParseFromArray before it parses.
    pb::KBarList list;
    measure(state, "240 bars decode, reused record", -1, kBarsPerList, [&] {
        list.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(list.data().data());
    });
}

// Printed when the binary ends: ours against protobuf, case by case.
struct RatioReport {
    // Runs at static destruction, after every benchmark has finished. Rows come out sorted by case
    // name and then by precision (2 before 255). The ratio is our ns over protobuf's, so 150 ns
    // against 300 ns prints 0.50; it prints 0 when protobuf's run of that case did not happen, for
    // example when it was filtered out.
    ~RatioReport() {
        std::lock_guard<std::mutex> lock(figuresMutex);
        // If no case recorded anything, nothing is printed, not even the header.
        if (figures().empty()) return;
        std::printf("\n%-32s %9s %12s %12s %13s %14s %7s\n", "case (per quote or bar)", "precision", "ours ns",
                    "ours allocs", "protobuf ns", "protobuf allocs", "ratio");
        for (const auto& entry : figures()) {
            const Figures& theirs = entry.second.protobuf;
            for (const auto& ours : entry.second.ours) {
                std::printf("%-32s %9lld %12.1f %12.2f %13.1f %14.2f %7.2f\n", entry.first.c_str(),
                            static_cast<long long>(ours.first), ours.second.ns, ours.second.allocations, theirs.ns,
                            theirs.allocations, theirs.ns > 0 ? ours.second.ns / theirs.ns : 0.0);
            }
        }
    }
} ratioReport;

}  // namespace

// The Tte cases run at precisions 255 and 2. The protobuf cases take no argument, since they never
// read state.range(0).
BENCHMARK(BM_QuoteEncodeReusedWriter_Tte)->Arg(255)->Arg(2);
BENCHMARK(BM_QuoteEncodeReusedWriter_Protobuf);
BENCHMARK(BM_QuoteEncodeFreshWriter_Tte)->Arg(255)->Arg(2);
BENCHMARK(BM_QuoteEncodeFreshWriter_Protobuf);
BENCHMARK(BM_QuoteDecodeFreshRecord_Tte)->Arg(255)->Arg(2);
BENCHMARK(BM_QuoteDecodeFreshRecord_Protobuf);
BENCHMARK(BM_QuoteDecodeReusedRecord_Tte)->Arg(255)->Arg(2);
BENCHMARK(BM_QuoteDecodeReusedRecord_Protobuf);
BENCHMARK(BM_BarsEncodeReusedWriter_Tte)->Arg(255)->Arg(2);
BENCHMARK(BM_BarsEncodeReusedWriter_Protobuf);
BENCHMARK(BM_BarsDecodeFreshRecord_Tte)->Arg(255)->Arg(2);
BENCHMARK(BM_BarsDecodeFreshRecord_Protobuf);
BENCHMARK(BM_BarsDecodeReusedRecord_Tte)->Arg(255)->Arg(2);
BENCHMARK(BM_BarsDecodeReusedRecord_Protobuf);
