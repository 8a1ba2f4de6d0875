// History reads of the K-bar store through loadReverse: one symbol-day of 240 one-minute bars,
// read cold (a fresh store: file open, select, LZ4, decode) and warm (from the read cache), next
// to the floors measured here too with bare SQLite: the cold floor opens the file, prepares the
// select, reads the blob, decompresses it with LZ4, decodes the bars and closes the file; the
// warm floor does the same on a connection and statement kept open. The ratio counters compare
// the CPU time of each read with its floor's (cold with cold, warm with warm).
// A year of one symbol (one file per trading day, about 260) is read the same two ways.
// The presence check of a preparation lists the symbols of a day of 300 symbols with a fresh
// store. A file this store wrote has its groups marked checked, so the listing decodes none of
// them: the counter "ratio_to_plain_listing" compares it with a bare listing of the same file
// (open, select the symbols of the span, close; goal: at most 2), "ratio_to_cold_floor" its CPU
// time per group with the cold floor of one read.
// A back-test's history reads: at every bar of ten trading days a strategy asks for the 480
// one-minute bars up to that bar, through one store whose read cache keeps the days the bar-host
// client sets for 480 bars. The floor takes the same answers from the days' bars already decoded
// in memory (the copy each answer is); "ratio_to_floor" compares the CPU time of a pass with it.
// A preparation's read of the 300 symbols it asks for (presence listing, then their blobs) from a
// day's file of 3000 sound groups is compared with the same read from a file of only those 300
// ("ratio_to_file_of_asked_only"; goal: at most 1.3).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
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
constexpr int kSymbolsOfAMarket = 3000;

// One day's file holding the minute bars of `count` symbols, the first 300 those of every file.
class StoredSymbols {
public:
    StoredSymbols(int count, const char* name) : root_(name) {
        sdkzif::globalLogger().setLogLevel("ERROR");
        kolvex3bench::loadStockCalendar();
        ryn::KBarSqliteProxy store;
        store.init(root_.path(), true);
        algo::KBarList list;
        list.binType = 3;
        for (int i = 0; i < count; ++i) {
            const std::string symbol = std::to_string(600000 + i) + ".CS";
            list.binBufKey.push_back(symbol);
            list.binBuf.push_back(kolvex3bench::minuteGroupBlob(symbol, kDay));
        }
        if (store.saveBarList(kDay, 2, 1, list, false) != 0) throw std::runtime_error("save failed");
        path_ = store.getDatabasePath(kDay);
    }
    const std::string& root() const { return root_.path(); }
    const std::string& path() const { return path_; }

private:
    kolvex3bench::BenchScratchDirectory root_;
    std::string path_;
};

const StoredSymbols& symbolsOfADay() {
    static const StoredSymbols stored(kSymbolsOfADay, "bench-kbar-symbols");
    return stored;
}

const StoredSymbols& symbolsOfAMarket() {
    static const StoredSymbols stored(kSymbolsOfAMarket, "bench-kbar-market");
    return stored;
}

// The symbols a preparation asks for: those of the 300-symbol file.
std::vector<std::string> askedSymbols() {
    std::vector<std::string> symbols;
    for (int i = 0; i < kSymbolsOfADay; ++i) symbols.push_back(std::to_string(600000 + i) + ".CS");
    return symbols;
}

// The bare listing: the file opened, the symbols of the minute span selected, the file closed.
std::size_t plainListing(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error("open");
    }
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT symbol FROM BAR WHERE TYPE=?", -1, &statement, nullptr) != SQLITE_OK) {
        throw std::runtime_error("prepare");
    }
    sqlite3_bind_int64(statement, 1, 60);
    std::set<std::string> symbols;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        symbols.emplace(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return symbols.size();
}

// A preparation's read of the asked symbols of the day with a fresh store: the presence listing,
// then their blobs.
bool readAsked(const std::string& root, const std::vector<std::string>& asked) {
    ryn::KBarSqliteProxy store;
    store.init(root, true);
    std::set<std::string> stored;
    algo::KBarList day;
    return store.getSymbols(kDay, 2, 1, stored) == 0 && store.loadTradeDayBarSet(kDay, 2, 1, asked, day) == 0 &&
           day.binBuf.size() == asked.size();
}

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

constexpr uint32_t kHistoryBars = 480;
constexpr std::size_t kBackTestDays = 10;
constexpr std::size_t kDaysBeforeTheBackTest = 10;  // stored days that lie before its first bar

// The days of the back-test: trading days of 2019 after the first ten.
std::vector<int32_t> backTestDays() {
    const std::vector<int32_t> days = kolvex3bench::tradingDaysOf2019();
    return std::vector<int32_t>(days.begin() + kDaysBeforeTheBackTest,
                                days.begin() + kDaysBeforeTheBackTest + kBackTestDays);
}

// The floor of one pass: each answer collected newest first from the decoded days, then turned
// around, as the store's read does with its cached groups.
std::size_t historyFromDecodedDays(const std::vector<std::vector<algo::KBar>>& decoded) {
    std::size_t bars = 0;
    std::vector<algo::KBar> collected;
    for (std::size_t day = kDaysBeforeTheBackTest; day < decoded.size(); ++day) {
        for (const algo::KBar& last : decoded[day]) {
            collected.clear();
            collected.reserve(kHistoryBars);
            for (std::size_t from = day + 1; from-- > 0 && collected.size() < kHistoryBars;) {
                for (auto bar = decoded[from].rbegin(); bar != decoded[from].rend(); ++bar) {
                    if (bar->timeStop > last.timeStop) continue;
                    collected.push_back(*bar);
                    if (collected.size() >= kHistoryBars) break;
                }
            }
            std::reverse(collected.begin(), collected.end());
            bars += collected.size();
            benchmark::DoNotOptimize(collected.data());
        }
    }
    return bars;
}

void BM_HistoryOnEveryBarOfABackTest(benchmark::State& state) {
    const std::vector<int32_t> year = kolvex3bench::tradingDaysOf2019();
    std::vector<std::vector<algo::KBar>> decoded;
    for (std::size_t day = 0; day < kDaysBeforeTheBackTest + kBackTestDays; ++day) {
        decoded.push_back(kolvex3bench::minuteBarsOfDay(kSymbol, year[day]));
    }
    const double start = kolvex3bench::threadCpuNs();
    constexpr int kFloorPasses = 5;
    for (int pass = 0; pass < kFloorPasses; ++pass) benchmark::DoNotOptimize(historyFromDecodedDays(decoded));
    const double floorNs = (kolvex3bench::threadCpuNs() - start) / kFloorPasses;

    std::vector<int64_t> barStops;
    for (const int32_t day : backTestDays()) {
        for (const algo::KBar& bar : kolvex3bench::minuteBarsOfDay(kSymbol, day)) barStops.push_back(bar.timeStop);
    }
    const algo::RefData refData = kolvex3bench::stockRefData(kSymbol);
    const std::string& root = oneYear().root();
    withRatio(state, floorNs, [&] {
        ryn::KBarSqliteProxy store;
        store.init(root, true);
        store.cacheDays[60] = kHistoryBars / kolvex3bench::kBarsPerDay + 1;  // as the bar-host client sets it
        for (const int64_t stop : barStops) {
            algo::KBarList out;
            if (store.loadReverse(refData, 2, 1, stop, kHistoryBars, out) != 0 || out.data.size() != kHistoryBars) {
                state.SkipWithError("loadReverse failed");
            }
            benchmark::DoNotOptimize(out);
        }
    });
    state.SetItemsProcessed(state.iterations() * kBackTestDays * kolvex3bench::kBarsPerDay);
}
BENCHMARK(BM_HistoryOnEveryBarOfABackTest)->Unit(benchmark::kMillisecond);

// Runs `measured` and `baseline` in turns, once each per iteration, so that a load that comes and
// goes on a shared machine weighs on both alike; returns the mean CPU nanoseconds of each.
template <typename Measured, typename Baseline>
std::pair<double, double> inTurns(benchmark::State& state, Measured measured, Baseline baseline) {
    double measuredNs = 0;
    double baselineNs = 0;
    for (auto _ : state) {
        const double start = kolvex3bench::threadCpuNs();
        measured();
        const double middle = kolvex3bench::threadCpuNs();
        baseline();
        baselineNs += kolvex3bench::threadCpuNs() - middle;
        measuredNs += middle - start;
    }
    const double iterations = static_cast<double>(state.iterations());
    return {measuredNs / iterations, baselineNs / iterations};
}

// An iteration lists the file with a fresh store and, in turn, with bare SQLite.
void BM_StoredSymbolsOfADayCold(benchmark::State& state) {
    const StoredSymbols& stored = symbolsOfADay();
    const double floorNs = Floor(oneDay().pathOfFirstDay(), true).meanNs(200);
    const auto [perListing, plainNs] = inTurns(
        state,
        [&] {
            ryn::KBarSqliteProxy store;
            store.init(stored.root(), true);
            std::set<std::string> symbols;
            if (store.getSymbols(kDay, 2, 1, symbols) != 0 || symbols.size() != kSymbolsOfADay) {
                state.SkipWithError("getSymbols failed");
            }
        },
        [&] { benchmark::DoNotOptimize(plainListing(stored.path())); });
    const double perGroup = perListing / kSymbolsOfADay;
    state.counters["per_group_cpu_us"] = perGroup / 1000.0;
    state.counters["ratio_to_cold_floor"] = perGroup / floorNs;
    state.counters["listing_cpu_us"] = perListing / 1000.0;
    state.counters["plain_listing_cpu_us"] = plainNs / 1000.0;
    state.counters["ratio_to_plain_listing"] = perListing / plainNs;
    state.SetItemsProcessed(state.iterations() * kSymbolsOfADay);
}
BENCHMARK(BM_StoredSymbolsOfADayCold)->Unit(benchmark::kMillisecond);

// An iteration reads the asked symbols from the file of 3000 and, in turn, from the file of 300.
void BM_AskedSymbolsOfAMarketDayCold(benchmark::State& state) {
    const std::vector<std::string> asked = askedSymbols();
    const std::string& askedOnly = symbolsOfADay().root();
    const std::string& market = symbolsOfAMarket().root();
    const auto read = [&](const std::string& root) {
        if (!readAsked(root, asked)) state.SkipWithError("read of the asked symbols failed");
    };
    const auto [perRead, askedOnlyNs] = inTurns(state, [&] { read(market); }, [&] { read(askedOnly); });
    state.counters["market_file_cpu_us"] = perRead / 1000.0;
    state.counters["file_of_asked_only_cpu_us"] = askedOnlyNs / 1000.0;
    state.counters["ratio_to_file_of_asked_only"] = perRead / askedOnlyNs;
    state.SetItemsProcessed(state.iterations() * kSymbolsOfADay);
}
BENCHMARK(BM_AskedSymbolsOfAMarketDayCold)->Unit(benchmark::kMillisecond);

}  // namespace
