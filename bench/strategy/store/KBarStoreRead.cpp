// History reads of the K-bar store through loadReverse: one symbol-day of 240 one-minute bars,
// read cold (a fresh store: file open, select, LZ4, decode) and warm (from the read cache), next
// to the floors measured here too with bare SQLite: the cold floor opens the file, prepares the
// select, reads the blob, decompresses it with LZ4, decodes the bars and closes the file; the
// warm floor does the same on a connection and statement kept open. The ratio counters compare
// the CPU time of each read with its floor's (cold with cold, warm with warm).
// A year of one symbol (one file per trading day, about 260) is read the same two ways.
// The presence check of a preparation lists the symbols of a day of 300 symbols with a fresh
// store, which checks every stored group as a save does; its ratio counter compares its CPU time
// per group with the cold floor of one read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchScratchDirectory.h"
#include "KBarBenchData.h"
#include "ThreadCpuTime.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/CompressUtil.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "util/TC_Logger.h"

namespace {

const std::string kSymbol = "600000.CS";
constexpr int32_t kDay = 20190603;

// One day's file, written once for all the benchmarks of a run.
class StoredDays {
public:
    explicit StoredDays(const std::vector<int32_t>& days) : root_("bench-kbar-read") {
        sdkzif::globalLogger().setLogLevel("ERROR");
        kolvex3bench::loadStockCalendar();
        ryn::KBarSqliteProxy store;
        store.init(root_.path(), true);
        for (const int32_t day : days) {
            kolvex3bench::saveMinuteDay(store, kSymbol, day);
        }
        pathOfDay_ = store.getDatabasePath(days.front());
    }
    const std::string& root() const { return root_.path(); }
    const std::string& pathOfFirstDay() const { return pathOfDay_; }

private:
    kolvex3bench::BenchScratchDirectory root_;
    std::string pathOfDay_;
};

const StoredDays& oneDay() {
    static const StoredDays days({kDay});
    return days;
}

constexpr int kSymbolsOfADay = 300;

// One day's file holding the minute bars of 300 symbols.
class StoredSymbols {
public:
    StoredSymbols() : root_("bench-kbar-symbols") {
        sdkzif::globalLogger().setLogLevel("ERROR");
        kolvex3bench::loadStockCalendar();
        ryn::KBarSqliteProxy store;
        store.init(root_.path(), true);
        algo::KBarList list;
        list.binType = 3;
        for (int i = 0; i < kSymbolsOfADay; ++i) {
            const std::string symbol = std::to_string(600000 + i) + ".CS";
            list.binBufKey.push_back(symbol);
            list.binBuf.push_back(kolvex3bench::minuteGroupBlob(symbol, kDay));
        }
        if (store.saveBarList(kDay, 2, 1, list, false) != 0) throw std::runtime_error("save failed");
    }
    const std::string& root() const { return root_.path(); }

private:
    kolvex3bench::BenchScratchDirectory root_;
};

const StoredDays& oneYear() {
    static const StoredDays days(kolvex3bench::tradingDaysOf2019());
    return days;
}

// The floor: select, decompress and decode the day's blob; cold, each run opens the file and
// prepares the select first and closes the file after.
class Floor {
public:
    Floor(const std::string& path, bool cold) : path_(path), cold_(cold) {
        if (!cold_) open();
    }
    ~Floor() { close(); }
    size_t run() {
        if (cold_) open();
        const size_t bars = selectAndDecode();
        if (cold_) close();
        return bars;
    }
    // Mean CPU nanoseconds of one run.
    double meanNs(int runs) {
        run();
        const double start = kolvex3bench::threadCpuNs();
        for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(run());
        return (kolvex3bench::threadCpuNs() - start) / runs;
    }

private:
    void open() {
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            throw std::runtime_error("open");
        }
        if (sqlite3_prepare_v2(db_, "SELECT data FROM BAR WHERE type=? AND symbol=?", -1, &statement_, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error("prepare");
        }
    }
    void close() {
        sqlite3_finalize(statement_);
        sqlite3_close(db_);
        statement_ = nullptr;
        db_ = nullptr;
    }
    size_t selectAndDecode() {
        sqlite3_reset(statement_);
        sqlite3_bind_int64(statement_, 1, 60);
        sqlite3_bind_text(statement_, 2, kSymbol.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(statement_) != SQLITE_ROW) throw std::runtime_error("no row");
        const char* blob = static_cast<const char*>(sqlite3_column_blob(statement_, 0));
        const int size = sqlite3_column_bytes(statement_, 0);
        std::string text;
        if (!ryn::CompressUtil::lz4Uncompress(blob, static_cast<uint64_t>(size), text)) throw std::runtime_error("lz4");
        algo::KBarGroupBin groupBin;
        ryn::binToObj(text, groupBin);
        const algo::KBarGroup group = ryn::KBarProxy::toBarGroup(groupBin);
        return group.bars.size();
    }

    std::string path_;
    bool cold_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

void readDay(ryn::KBarSqliteProxy& store, benchmark::State& state, uint32_t count, int32_t lastDay) {
    algo::KBarList out;
    if (store.loadReverse(kolvex3bench::stockRefData(kSymbol), 2, 1, kolvex3bench::closeOfDayMs(lastDay), count,
                          out) != 0 ||
        out.data.size() != count) {
        state.SkipWithError("loadReverse failed");
    }
    benchmark::DoNotOptimize(out);
}

template <typename Body>
void withRatio(benchmark::State& state, double floorNs, Body body) {
    const double start = kolvex3bench::threadCpuNs();
    for (auto _ : state) body();
    const double perRead = (kolvex3bench::threadCpuNs() - start) / static_cast<double>(state.iterations());
    state.counters["floor_cpu_us"] = floorNs / 1000.0;
    state.counters["ratio_to_floor"] = perRead / floorNs;
}

void BM_FloorSelectUncompressDecode(benchmark::State& state) {
    Floor floor(oneDay().pathOfFirstDay(), false);
    for (auto _ : state) benchmark::DoNotOptimize(floor.run());
    state.SetItemsProcessed(state.iterations() * kolvex3bench::kBarsPerDay);
}
BENCHMARK(BM_FloorSelectUncompressDecode)->Unit(benchmark::kMicrosecond);

void BM_FloorOpenSelectUncompressDecode(benchmark::State& state) {
    Floor floor(oneDay().pathOfFirstDay(), true);
    for (auto _ : state) benchmark::DoNotOptimize(floor.run());
    state.SetItemsProcessed(state.iterations() * kolvex3bench::kBarsPerDay);
}
BENCHMARK(BM_FloorOpenSelectUncompressDecode)->Unit(benchmark::kMicrosecond);

void BM_LoadReverseDayCold(benchmark::State& state) {
    const double floorNs = Floor(oneDay().pathOfFirstDay(), true).meanNs(200);
    withRatio(state, floorNs, [&] {
        ryn::KBarSqliteProxy store;
        store.init(oneDay().root(), true);
        readDay(store, state, kolvex3bench::kBarsPerDay, kDay);
    });
    state.SetItemsProcessed(state.iterations() * kolvex3bench::kBarsPerDay);
}
BENCHMARK(BM_LoadReverseDayCold)->Unit(benchmark::kMicrosecond);

void BM_LoadReverseDayWarm(benchmark::State& state) {
    const double floorNs = Floor(oneDay().pathOfFirstDay(), false).meanNs(200);
    ryn::KBarSqliteProxy store;
    store.init(oneDay().root(), true);
    readDay(store, state, kolvex3bench::kBarsPerDay, kDay);
    withRatio(state, floorNs, [&] { readDay(store, state, kolvex3bench::kBarsPerDay, kDay); });
    state.SetItemsProcessed(state.iterations() * kolvex3bench::kBarsPerDay);
}
BENCHMARK(BM_LoadReverseDayWarm)->Unit(benchmark::kMicrosecond);

void BM_LoadReverseYearCold(benchmark::State& state) {
    const std::vector<int32_t> days = kolvex3bench::tradingDaysOf2019();
    const uint32_t count = static_cast<uint32_t>(days.size()) * kolvex3bench::kBarsPerDay;
    const std::string root = oneYear().root();
    for (auto _ : state) {
        ryn::KBarSqliteProxy store;
        store.init(root, true);
        readDay(store, state, count, days.back());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["files"] = static_cast<double>(days.size());
}
BENCHMARK(BM_LoadReverseYearCold)->Unit(benchmark::kMillisecond);

void BM_LoadReverseYearWarm(benchmark::State& state) {
    const std::vector<int32_t> days = kolvex3bench::tradingDaysOf2019();
    const uint32_t count = static_cast<uint32_t>(days.size()) * kolvex3bench::kBarsPerDay;
    ryn::KBarSqliteProxy store;
    store.init(oneYear().root(), true);
    store.cacheDays[60] = static_cast<int32_t>(days.size());  // keep the whole year
    readDay(store, state, count, days.back());
    for (auto _ : state) readDay(store, state, count, days.back());
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["files"] = static_cast<double>(days.size());
}
BENCHMARK(BM_LoadReverseYearWarm)->Unit(benchmark::kMillisecond);

void BM_StoredSymbolsOfADayCold(benchmark::State& state) {
    static const StoredSymbols stored;
    const double floorNs = Floor(oneDay().pathOfFirstDay(), true).meanNs(200);
    const double start = kolvex3bench::threadCpuNs();
    for (auto _ : state) {
        ryn::KBarSqliteProxy store;
        store.init(stored.root(), true);
        std::set<std::string> symbols;
        if (store.getSymbols(kDay, 2, 1, symbols) != 0 || symbols.size() != kSymbolsOfADay) {
            state.SkipWithError("getSymbols failed");
        }
    }
    const double perGroup = (kolvex3bench::threadCpuNs() - start) / static_cast<double>(state.iterations()) /
                            kSymbolsOfADay;
    state.counters["per_group_cpu_us"] = perGroup / 1000.0;
    state.counters["ratio_to_cold_floor"] = perGroup / floorNs;
    state.SetItemsProcessed(state.iterations() * kSymbolsOfADay);
}
BENCHMARK(BM_StoredSymbolsOfADayCold)->Unit(benchmark::kMillisecond);

}  // namespace
