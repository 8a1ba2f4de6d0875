// Bar time stops for a year of minute bars: every trading day of 2019 of a day market and of a
// night market cut into 60-second bars (stops per second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../tests/support/CalendarFixture.h"
#include "refdata/MarketSessionManager.h"
#include "util/TC_Logger.h"

namespace {

using ryn::MarketSessionManager;

void BM_YearOfMinuteBarStops(benchmark::State& state, const algo::RefData& refData) {
    sdkzif::globalLogger().setLogLevel("INFO");
    calendar_fixture::loadCalendar();
    MarketSessionManager* calendar = MarketSessionManager::getInstance();
    std::vector<int32_t> days;
    calendar->getTradingDay(refData.tradeMarket, 20190101, 20191231, days);
    int64_t stops = 0;
    for (auto _ : state) {
        for (const int32_t day : days) stops += static_cast<int64_t>(calendar->getBarTimeStops(day, refData, 60).size());
    }
    state.SetItemsProcessed(stops);
    state.counters["stops_per_year"] = static_cast<double>(stops) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_YearOfMinuteBarStops, DayMarket, calendar_fixture::stock())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearOfMinuteBarStops, NightMarket, calendar_fixture::rebarFuture())->Unit(benchmark::kMillisecond);

}  // namespace
