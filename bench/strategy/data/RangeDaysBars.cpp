// The data interface's range query: getRangeDaysBars of one symbol over 250 trading days of
// one-minute bars, every day already in the local K-bar cache (one file per trade date), through
// the data manager and its bar-host client. The baseline, measured in the same run, reads the same
// 250 blobs with nothing around them: per day the file opened, a prepared select, the LZ4
// decompression and the bar decode. The counter "ratio_to_baseline" is the query's CPU time over
// the baseline's (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BenchScratchDirectory.h"
#include "CachedBarsManager.h"
#include "KBarBenchData.h"
#include "ThreadCpuTime.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/RefDataManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/CompressUtil.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "util/TC_Logger.h"

namespace {

const std::string kSymbol = "600000.CS";
constexpr std::size_t kDays = 250;
constexpr int32_t kMinuteSpan = 60;

// The stores of one listed, never suspended stock on the 2019 calendar, and its first 250
// trading days of minute bars in the cache.
class CachedRange {
public:
    CachedRange() : root_("bench-range-days") {
        sdkzif::globalLogger().setLogLevel("ERROR");
        kolvex3bench::loadStockCalendar();
        algo::RefData refData = kolvex3bench::stockRefData(kSymbol);
        refData.listDate = 19991110;
        refData.lotSize = 100;
        ryn::RefDataManager::getInstance()->setRefData({refData});
        const std::vector<int32_t> year = kolvex3bench::tradingDaysOf2019();
        days_.assign(year.begin(), year.begin() + kDays);
        ryn::ExFactorUtil::getInstance()->setData({}, {}, {{kSymbol, {{days_.front(), false}}}});

        ryn::KBarSqliteProxy store;
        store.init(root_.path(), true);
        for (const int32_t day : days_) {
            kolvex3bench::saveMinuteDay(store, kSymbol, day);
            paths_.push_back(store.getDatabasePath(day));
        }
    }
    const std::string& root() const { return root_.path(); }
    const std::vector<int32_t>& days() const { return days_; }
    const std::vector<std::string>& paths() const { return paths_; }

private:
    kolvex3bench::BenchScratchDirectory root_;
    std::vector<int32_t> days_;
    std::vector<std::string> paths_;
};

const CachedRange& cachedRange() {
    static const CachedRange range;
    return range;
}

// One day's blob: its file opened, a prepared select, LZ4, decode; the bars appended.
void readDayBare(const std::string& path, std::vector<algo::KBar>& bars) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT data FROM BAR WHERE type=? AND symbol=?", -1, &statement, nullptr) !=
            SQLITE_OK) {
        throw std::runtime_error("open " + path);
    }
    sqlite3_bind_int64(statement, 1, kMinuteSpan);
    sqlite3_bind_text(statement, 2, kSymbol.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(statement) != SQLITE_ROW) throw std::runtime_error("no row in " + path);
    const char* blob = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    const int size = sqlite3_column_bytes(statement, 0);
    std::string text;
    if (!ryn::CompressUtil::lz4Uncompress(blob, static_cast<uint64_t>(size), text)) throw std::runtime_error("lz4");
    sqlite3_finalize(statement);
    sqlite3_close(db);
    algo::KBarGroupBin groupBin;
    ryn::binToObj(text, groupBin);
    const algo::KBarGroup group = ryn::KBarProxy::toBarGroup(groupBin);
    bars.insert(bars.end(), group.bars.begin(), group.bars.end());
}

std::size_t readRangeBare() {
    std::vector<algo::KBar> bars;
    for (const std::string& path : cachedRange().paths()) readDayBare(path, bars);
    return bars.size();
}

// Mean CPU nanoseconds of one bare read of the range.
double baselineNs(int runs) {
    readRangeBare();
    const double start = kolvex3bench::threadCpuNs();
    for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(readRangeBare());
    return (kolvex3bench::threadCpuNs() - start) / runs;
}

void BM_BaselineSelectUncompressDecode(benchmark::State& state) {
    readRangeBare();  // the cache written and the files warm before the timing
    for (auto _ : state) benchmark::DoNotOptimize(readRangeBare());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kDays) * kolvex3bench::kBarsPerDay);
}
BENCHMARK(BM_BaselineSelectUncompressDecode)->Unit(benchmark::kMillisecond);

void BM_GetRangeDaysBarsWarmCache(benchmark::State& state) {
    const CachedRange& range = cachedRange();
    kolvex3bench::CachedBarsManager cached(range.root());  // every day is in the cache
    ryn::DataManager* manager = &cached.manager();

    std::size_t delivered = 0;
    const auto consumer = [&delivered](const std::vector<algo::KBar>& bars) { delivered = bars.size(); };
    const auto query = [&] {
        const int32_t code = manager->getRangeDaysBars(range.days().front(), range.days().back(), kSymbol, kMinuteSpan,
                                                       0, consumer, false);
        if (code != 0 || delivered != kDays * kolvex3bench::kBarsPerDay) state.SkipWithError("range query failed");
    };
    query();
    const double baseline = baselineNs(5);
    const double start = kolvex3bench::threadCpuNs();
    for (auto _ : state) query();
    const double perQuery = (kolvex3bench::threadCpuNs() - start) / static_cast<double>(state.iterations());
    state.counters["baseline_cpu_ms"] = baseline / 1e6;
    state.counters["ratio_to_baseline"] = perQuery / baseline;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kDays) * kolvex3bench::kBarsPerDay);
}
BENCHMARK(BM_GetRangeDaysBarsWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace
