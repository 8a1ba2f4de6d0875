// Writing one trade date of a market to the K-bar store: 4000 symbols x 240 one-minute bars, one
// blob per symbol, in one transaction into a fresh file. The store looks at each group once before
// it stores it (uncompressed, decoded, bars in increasing time); the bare path, measured in the
// same run, writes the same blobs into a fresh file as they come, which is all the store did
// before it looked: the file opened, its table made, one transaction with one prepared REPLACE
// re-bound per row. The counter "ratio_to_bare" is the store's CPU time over the bare path's
// (goal: at most 1.10), and the ratio is printed when the binary ends.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "BenchScratchDirectory.h"
#include "KBarBenchData.h"
#include "ThreadCpuTime.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"

namespace {

constexpr int kSymbolCount = 4000;
constexpr int32_t kMinuteSpan = 60;

algo::KBarList tradeDateOf4000Symbols() {
    algo::KBarList list;
    list.binType = 3;
    for (int i = 0; i < kSymbolCount; ++i) {
        const std::string symbol = std::to_string(600000 + i) + ".CS";
        list.binBufKey.push_back(symbol);
        list.binBuf.push_back(kolvex3bench::minuteGroupBlob(symbol, 20190102));
    }
    return list;
}

const algo::KBarList& batch() {
    static const algo::KBarList list = tradeDateOf4000Symbols();
    return list;
}

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// The blobs stored as they come into a fresh file at `path`.
void writeBare(const std::string& path, const algo::KBarList& list) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "open");
    sqlite3_busy_timeout(db, 1000);
    sqlite3_exec(db, "PRAGMA synchronous = OFF; ", nullptr, nullptr, nullptr);
    check(sqlite3_exec(db,
                       "CREATE TABLE IF NOT EXISTS BAR (symbol TEXT, type INTEGER, data BLOB, PRIMARY KEY "
                       "(symbol,type));CREATE INDEX IF NOT EXISTS idx_symbol ON BAR ( symbol COLLATE NOCASE );"
                       "CREATE INDEX IF NOT EXISTS idx_type ON BAR ( type COLLATE NOCASE );",
                       nullptr, nullptr, nullptr) == SQLITE_OK,
          "create");
    sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, "REPLACE INTO BAR (symbol, type, data) VALUES(?,?,?)", -1, &statement, nullptr) ==
              SQLITE_OK,
          "prepare");
    for (std::size_t i = 0; i < list.binBuf.size(); ++i) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, list.binBufKey[i].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(statement, 2, kMinuteSpan);
        sqlite3_bind_blob(statement, 3, list.binBuf[i].data(), static_cast<int>(list.binBuf[i].size()), SQLITE_STATIC);
        check(sqlite3_step(statement) == SQLITE_DONE, "step");
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    sqlite3_close(db);
}

// Mean CPU nanoseconds of `runs` bare writes, each into a fresh file below `root`.
double bareNs(const std::string& root, int runs) {
    double total = 0;
    for (int run = 0; run < runs; ++run) {
        const std::string path = root + "/bare-" + std::to_string(run);
        const double start = kolvex3bench::threadCpuNs();
        writeBare(path, batch());
        total += kolvex3bench::threadCpuNs() - start;
        sdkzif::TC_FileUtil::removePath(path, false);
    }
    return total / runs;
}

double g_storeMs = 0;
double g_bareMs = 0;

void BM_SaveTradeDateOf4000Symbols(benchmark::State& state) {
    sdkzif::globalLogger().setLogLevel("ERROR");
    kolvex3bench::BenchScratchDirectory root("bench-kbar-write");
    ryn::KBarSqliteProxy store;
    store.init(root.path(), true);
    const algo::KBarList& list = batch();
    int64_t blobBytes = 0;
    for (const std::string& blob : list.binBuf) blobBytes += static_cast<int64_t>(blob.size());

    int32_t date = 20190102;
    int64_t fileSize = 0;
    double storeNs = 0;
    for (auto _ : state) {
        const double start = kolvex3bench::threadCpuNs();
        if (store.saveBarList(date, 2, 1, list, false) != 0) state.SkipWithError("save failed");
        storeNs += kolvex3bench::threadCpuNs() - start;
        state.PauseTiming();
        fileSize = sdkzif::TC_FileUtil::getFileSize(store.getDatabasePath(date));
        ++date;  // a fresh file each time: the date's first save
        state.ResumeTiming();
    }
    const double bare = bareNs(root.path(), 5);
    const double perSave = storeNs / static_cast<double>(state.iterations());
    g_storeMs = perSave / 1e6;
    g_bareMs = bare / 1e6;
    state.SetItemsProcessed(state.iterations() * kSymbolCount);
    state.SetBytesProcessed(state.iterations() * blobBytes);
    state.counters["file_MB"] = static_cast<double>(fileSize) / 1e6;
    state.counters["blob_bytes_per_symbol"] = static_cast<double>(blobBytes) / kSymbolCount;
    state.counters["bare_cpu_ms"] = g_bareMs;
    state.counters["ratio_to_bare"] = perSave / bare;
}
BENCHMARK(BM_SaveTradeDateOf4000Symbols)->Unit(benchmark::kMillisecond);

// Prints the ratio once the benchmarks have run.
struct RatioReport {
    ~RatioReport() {
        if (g_bareMs <= 0) return;
        std::printf("\nstore save %.1f ms CPU   bare write %.1f ms CPU   ratio %.3f\n", g_storeMs, g_bareMs,
                    g_storeMs / g_bareMs);
    }
} g_ratioReport;

}  // namespace
