// A back-test's bar preparation of trade days: per day, the bar-host client finds the pool's 300
// symbols missing from the K-bar store, asks the stand-in bar host on loopback for their one-minute
// bars (request 3203; reply 3204 with one LZ4 group blob of 240 bars per symbol), and the store
// checks each group (KBarGroupCheck: uncompressed, decoded, bars in increasing time) and writes the
// day into a fresh file. The preparation waits on the bar host, so it is timed by the wall clock;
// the client thread's CPU time is reported beside it.
//
// In the same run the check alone goes over the same blobs (wall clock as well). The counter
// "check_ratio" is what the check adds to the preparation as it was without it: the check's time
// over (preparation time - check time), goal at most 0.10. The stand-in builds each reply anew
// (bars generated, encoded, compressed), which a bar host serving stored blobs does not; the
// counter "check_ratio_without_standin_build" also takes that build time out of the preparation,
// a bound from above. Both ratios are printed when the binary ends.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchScratchDirectory.h"
#include "KBarBenchData.h"
#include "ThreadCpuTime.h"
#include "event/EventNames.h"
#include "peers/BarHostPeer.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/store/KBarGroupCheck.h"
#include "strategy/store/KBarKey.h"
#include "support/CalendarFixture.h"
#include "util/TC_Logger.h"

namespace {

constexpr int kSymbolCount = 300;
constexpr int kDays = 20;
constexpr int kCheckRounds = 3;
constexpr int32_t kMinuteBarType = ryn::KBarSpan::kMinuteBarType;

double wallNs() {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::vector<std::string> poolSymbols() {
    std::vector<std::string> symbols;
    for (int i = 0; i < kSymbolCount; ++i) symbols.push_back(std::to_string(600000 + i) + ".CS");
    return symbols;
}

// The stock market "CS" on the 2019 weekdays, open 09:30-11:30 and 13:00-15:00 (240 one-minute
// bars a day), the pool's stocks listed and never suspended.
void loadPoolMarket(const std::vector<std::string>& symbols) {
    algo::MarketOpenSession session;
    session.marketName = "CS";
    session.exchange = "SSE";
    session.openDateInfo = calendar_fixture::dayMarketSchedule();
    ryn::MarketSessionManager::getInstance()->setData({session},
                                                      calendar_fixture::calendarDays("CS", 20190101, 20191231, {}));
    std::vector<algo::RefData> refData;
    ryn::ExFactorUtil::SymbolDateFlags suspension;
    for (const std::string& symbol : symbols) {
        suspension[symbol][20190101] = false;  // a stock's days count as traded from its first flag on
        algo::RefData record = kolvex3bench::stockRefData(symbol);
        record.listDate = 19991110;
        record.lotSize = 100;
        refData.push_back(record);
    }
    ryn::RefDataManager::getInstance()->setRefData(refData);
    ryn::ExFactorUtil::getInstance()->setData({}, {}, suspension);
}

algo::KBarSetReq minuteRequest(const std::vector<std::string>& symbols, int32_t day) {
    algo::KBarSetReq request;
    request.symbols = symbols;
    request.tradeDate = day;
    request.barType = kMinuteBarType;
    request.interval = 1;
    request.binType = 3;
    return request;
}

// Mean wall nanoseconds per day of the check over the days' groups, and of the stand-in's build
// of those groups.
struct CheckFigures {
    double checkNs = 0;
    double standInBuildNs = 0;
};

CheckFigures checkAlone(const std::vector<std::string>& symbols, const std::vector<int32_t>& days) {
    CheckFigures figures;
    std::vector<algo::KBarList> lists;
    for (const int32_t day : days) {
        const double start = wallNs();
        lists.push_back(kolvex3test::BarHostPeer::barList(minuteRequest(symbols, day)));
        figures.standInBuildNs += wallNs() - start;
    }
    std::size_t faults = 0;
    const double start = wallNs();
    for (int round = 0; round < kCheckRounds; ++round) {
        for (const algo::KBarList& list : lists) {
            for (const std::string& blob : list.binBuf) faults += ryn::KBarGroupCheck::blobFault(blob).empty() ? 0 : 1;
        }
    }
    figures.checkNs = (wallNs() - start) / (kCheckRounds * static_cast<double>(days.size()));
    figures.standInBuildNs /= static_cast<double>(days.size());
    if (faults != 0) throw std::runtime_error("a sound group was refused");
    return figures;
}

bool waitConnected(ryn::SignalProxy& client) {
    for (int i = 0; i < 1000; ++i) {
        const auto connection = client.getClient();
        if (connection && connection->isConnected()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

double g_preparationMs = 0;
double g_checkMs = 0;
double g_standInBuildMs = 0;

double checkRatio(double checkMs, double preparationMs) { return checkMs / (preparationMs - checkMs); }

void BM_PrepareTradeDayOf300SymbolsMinuteBars(benchmark::State& state) {
    sdkzif::globalLogger().setLogLevel("ERROR");
    ryn::initEventNamesAndErrorMessages();
    const std::vector<std::string> symbols = poolSymbols();
    loadPoolMarket(symbols);
    const std::vector<int32_t> year = kolvex3bench::tradingDaysOf2019();
    if (kolvex3test::BarHostPeer::bars(symbols.front(), year.front(), kMinuteBarType, 1).size() !=
        static_cast<std::size_t>(kolvex3bench::kBarsPerDay)) {
        state.SkipWithError("the stand-in does not serve 240 bars a day");
        return;
    }
    auto config = ryn::StaticConfigManager::getInstance();
    config->backTest = true;
    config->user = "bench";
    config->timeOut = 30000;
    config->fetchDataRetryCount = 1;
    kolvex3bench::BenchScratchDirectory cache("bench-bar-preparation");
    kolvex3test::BarHostPeer barHost;
    ryn::DataManager::resetInstance();
    const std::shared_ptr<ryn::DataManager> manager = ryn::DataManager::getInstance();
    ryn::SignalProxy& client = manager->getSignalProxy();
    client.initSignalProxy("bench", "127.0.0.1", barHost.port(), cache.path());
    if (!waitConnected(client)) {
        state.SkipWithError("the bar-host client did not connect");
        return;
    }
    algo::BarInterval minutes;
    minutes.barType = kMinuteBarType;
    minutes.interval = 1;
    minutes.prepareTradeDate = 1;

    std::vector<int32_t> prepared;
    double wallTotal = 0;
    double cpuTotal = 0;
    for (auto _ : state) {
        const int32_t day = year.at(prepared.size());  // a day the store does not hold yet
        const double cpuStart = kolvex3bench::threadCpuNs();
        const double start = wallNs();
        client.prepareTradeDateBarData(day, symbols, minutes);
        const double elapsed = wallNs() - start;
        cpuTotal += kolvex3bench::threadCpuNs() - cpuStart;
        wallTotal += elapsed;
        state.SetIterationTime(elapsed / 1e9);
        prepared.push_back(day);
    }
    for (const int32_t day : prepared) {
        if (!client.getSymbolsNotInLocal(symbols, day, kMinuteBarType, 1).empty()) {
            state.SkipWithError("a prepared day lacks symbols");
        }
    }
    const CheckFigures figures = checkAlone(symbols, prepared);
    const double days = static_cast<double>(prepared.size());
    g_preparationMs = wallTotal / days / 1e6;
    g_checkMs = figures.checkNs / 1e6;
    g_standInBuildMs = figures.standInBuildNs / 1e6;
    state.counters["preparation_cpu_ms"] = cpuTotal / days / 1e6;
    state.counters["check_ms"] = g_checkMs;
    state.counters["standin_build_ms"] = g_standInBuildMs;
    state.counters["check_ratio"] = checkRatio(g_checkMs, g_preparationMs);
    state.counters["check_ratio_without_standin_build"] = checkRatio(g_checkMs, g_preparationMs - g_standInBuildMs);
    state.SetItemsProcessed(state.iterations() * kSymbolCount * kolvex3bench::kBarsPerDay);
    ryn::DataManager::resetInstance();
}
BENCHMARK(BM_PrepareTradeDayOf300SymbolsMinuteBars)->Iterations(kDays)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints the figures once the benchmark has run.
struct RatioReport {
    ~RatioReport() {
        if (g_preparationMs <= 0) return;
        std::printf(
            "\nper trade day (wall): preparation %.2f ms   check %.2f ms   ratio %.3f"
            "   (stand-in build %.2f ms; without it: ratio %.3f)\n",
            g_preparationMs, g_checkMs, checkRatio(g_checkMs, g_preparationMs), g_standInBuildMs,
            checkRatio(g_checkMs, g_preparationMs - g_standInBuildMs));
    }
} g_ratioReport;

}  // namespace
