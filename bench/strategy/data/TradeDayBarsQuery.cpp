// The day query: getTradeDayBars (callback form) of one trade date over 300 and 3000 stored
// symbols of one-minute bars, every group already in the local K-bar cache, through the data
// manager and its bar-host client. The floor, measured in the same run, is the store's day-set
// read of the same symbols (loadTradeDayBarSet) and the decode of each blob (the whole-group read
// every reader uses) into the same consumer. Two consumers: one that copies and keeps each group,
// as the Python forms do, and one that only counts the bars.
//
// Counters: the query's CPU time over the floor's (cpu_ratio) and the most heap bytes live during
// one query over the floor's (peak_ratio; operator new only, SQLite's own allocations are not
// counted in either); goal: at most 1.15 for both.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchScratchDirectory.h"
#include "CachedBarsManager.h"
#include "KBarBenchData.h"
#include "PeakHeapCounter.h"
#include "ThreadCpuTime.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/RefDataManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/store/KBarGroupCheck.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "util/TC_Logger.h"

namespace {

constexpr int32_t kMinuteSpan = 60;
constexpr int32_t kMinuteBarType = 2;

using Consumer = std::function<void(const std::vector<algo::KBar>&)>;

// The symbols' one-minute groups of the first trading day of 2019, stored in one cache.
class StoredDay {
public:
    explicit StoredDay(int32_t symbolCount) : root_("bench-trade-day-bars") {
        sdkzif::globalLogger().setLogLevel("ERROR");
        kolvex3bench::loadStockCalendar();
        day_ = kolvex3bench::tradingDaysOf2019().front();
        std::vector<algo::RefData> refDatas;
        std::map<std::string, std::map<int32_t, bool>> listed;
        algo::KBarList list;
        list.binType = 3;
        for (int32_t index = 0; index < symbolCount; ++index) {
            const std::string symbol = std::to_string(600000 + index) + ".CS";
            algo::RefData refData = kolvex3bench::stockRefData(symbol);
            refData.listDate = 19991110;
            refData.lotSize = 100;
            refDatas.push_back(refData);
            listed[symbol] = {{day_, false}};
            symbols_.push_back(symbol);
            list.binBufKey.push_back(symbol);
            list.binBuf.push_back(kolvex3bench::minuteGroupBlob(symbol, day_));
        }
        ryn::RefDataManager::getInstance()->setRefData(refDatas);
        ryn::ExFactorUtil::getInstance()->setData({}, {}, listed);
        ryn::KBarSqliteProxy store;
        store.init(root_.path(), true);
        if (store.saveBarList(day_, kMinuteBarType, 1, list, false) != 0) throw std::runtime_error("save failed");
    }
    const std::string& root() const { return root_.path(); }
    int32_t day() const { return day_; }
    const std::vector<std::string>& symbols() const { return symbols_; }

private:
    kolvex3bench::BenchScratchDirectory root_;
    int32_t day_ = 0;
    std::vector<std::string> symbols_;
};

const StoredDay& storedDay(int32_t symbolCount) {
    static std::map<int32_t, std::unique_ptr<StoredDay>> days;
    std::unique_ptr<StoredDay>& day = days[symbolCount];
    if (!day) day = std::make_unique<StoredDay>(symbolCount);
    return *day;
}

// The floor: the day-set read of the symbols and each blob decoded into the consumer.
void readDayFloor(ryn::KBarSqliteProxy& store, const StoredDay& day, const Consumer& consumer) {
    algo::KBarList list;
    if (store.loadTradeDayBarSet(day.day(), kMinuteBarType, 1, day.symbols(), list) != 0) {
        throw std::runtime_error("day-set read failed");
    }
    for (const std::string& blob : list.binBuf) {
        algo::KBarGroup group;
        int code = 0;
        if (!ryn::KBarGroupCheck::readGroup(blob, group, code).empty()) throw std::runtime_error("decode failed");
        consumer(group.bars);
    }
}

// CPU nanoseconds and peak heap bytes above what was live before, of one call.
struct CallCost {
    double cpuNs = 0;
    double peakBytes = 0;
};

// `reset` runs before each call, outside what is measured.
CallCost measure(const std::function<void()>& reset, const std::function<void()>& call, int runs) {
    CallCost cost;
    for (int run = 0; run < runs; ++run) {
        reset();
        const int64_t live = kolvex3bench::resetHeapPeak();
        const double start = kolvex3bench::threadCpuNs();
        call();
        cost.cpuNs += kolvex3bench::threadCpuNs() - start;
        cost.peakBytes += static_cast<double>(kolvex3bench::heapPeak() - live);
    }
    cost.cpuNs /= runs;
    cost.peakBytes /= runs;
    return cost;
}

// A consumer and what it keeps, reset before each call.
struct KeptGroups {
    std::vector<std::vector<algo::KBar>> groups;
    std::size_t bars = 0;
    Consumer consumer(bool keep) {
        return [this, keep](const std::vector<algo::KBar>& group) {
            bars += group.size();
            if (keep) groups.push_back(group);
        };
    }
    void clear() {
        groups.clear();
        groups.shrink_to_fit();
        bars = 0;
    }
};

void BM_TradeDayBarsQuery(benchmark::State& state) {
    const int32_t symbolCount = static_cast<int32_t>(state.range(0));
    const bool keep = state.range(1) != 0;
    state.SetLabel(keep ? "copying consumer" : "counting consumer");
    const StoredDay& day = storedDay(symbolCount);
    kolvex3bench::CachedBarsManager cached(day.root());  // every group is in the cache
    ryn::DataManager* manager = &cached.manager();
    ryn::KBarSqliteProxy floorStore;
    floorStore.init(day.root(), true);

    KeptGroups kept;
    const Consumer consumer = kept.consumer(keep);
    const std::size_t expected = day.symbols().size() * kolvex3bench::kBarsPerDay;
    const auto reset = [&] { kept.clear(); };
    const auto query = [&] {
        const int32_t code = manager->getTradeDayBars(day.day(), day.symbols(), kMinuteSpan, consumer);
        if (code != 0 || kept.bars != expected) state.SkipWithError("day query failed");
    };
    const auto floor = [&] {
        readDayFloor(floorStore, day, consumer);
        if (kept.bars != expected) state.SkipWithError("floor read failed");
    };
    query();  // the day listed, the files warm
    reset();
    floor();
    constexpr int kFloorRuns = 5;
    const CallCost floorCost = measure(reset, floor, kFloorRuns);
    CallCost queryCost;
    int64_t iterations = 0;
    for (auto _ : state) {
        const CallCost one = measure(reset, query, 1);
        queryCost.cpuNs += one.cpuNs;
        queryCost.peakBytes += one.peakBytes;
        ++iterations;
    }
    kept.clear();
    queryCost.cpuNs /= static_cast<double>(iterations);
    queryCost.peakBytes /= static_cast<double>(iterations);
    state.counters["query_cpu_ms"] = queryCost.cpuNs / 1e6;
    state.counters["floor_cpu_ms"] = floorCost.cpuNs / 1e6;
    state.counters["cpu_ratio"] = queryCost.cpuNs / floorCost.cpuNs;
    state.counters["query_peak_mb"] = queryCost.peakBytes / 1e6;
    state.counters["floor_peak_mb"] = floorCost.peakBytes / 1e6;
    state.counters["peak_ratio"] = queryCost.peakBytes / floorCost.peakBytes;
    state.SetItemsProcessed(iterations * static_cast<int64_t>(expected));
}
BENCHMARK(BM_TradeDayBarsQuery)
    ->ArgsProduct({{300, 3000}, {0, 1}})
    ->ArgNames({"symbols", "keep"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
