// Cost of the trading-day walks over a calendar of fourteen months: next and previous trading day,
// a year's range and a period pick (time per call).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../tests/support/CalendarFixture.h"
#include "refdata/MarketSessionManager.h"
#include "util/TC_Logger.h"

namespace {

using ryn::MarketSessionManager;

// The calendar is loaded once, by the first benchmark that calls this, through a function-local
// static that C++11 initializes exactly once. Every later call returns that same singleton
// pointer, so loading the fixture never falls inside a timed loop.
MarketSessionManager* loadedCalendar() {
    static MarketSessionManager* const calendar = [] {
        sdkzif::globalLogger().setLogLevel("INFO");
        calendar_fixture::loadCalendar();
        return MarketSessionManager::getInstance();
    }();
    return calendar;
}

// Every calendar day of 2019, as the dates the walks start from.
const std::vector<int32_t>& datesOf2019() {
    // The list is built once and shared by the two walk benchmarks. It steps from 20190101 with
    // DateUtil::nextDate until it passes 20191231, so weekends and holidays are among the start
    // dates.
    static const std::vector<int32_t> dates = [] {
        std::vector<int32_t> all;
        for (int32_t date = 20190101; date <= 20191231; date = ryn::DateUtil::nextDate(date)) all.push_back(date);
        return all;
    }();
    return dates;
}

void BM_NextTradingDay(benchmark::State& state) {
    MarketSessionManager* calendar = loadedCalendar();
    const std::vector<int32_t>& dates = datesOf2019();
    // The index wraps with the modulo below, so each iteration starts from the next date of the
    // year and cycles through the list for as many iterations as the run takes.
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calendar->getNextTradingDay("CS", dates[i]));
        i = (i + 1) % dates.size();
    }
}
BENCHMARK(BM_NextTradingDay);

void BM_PrevTradingDay(benchmark::State& state) {
    MarketSessionManager* calendar = loadedCalendar();
    const std::vector<int32_t>& dates = datesOf2019();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calendar->getPrevTradingDay("CS", dates[i]));
        i = (i + 1) % dates.size();
    }
}
BENCHMARK(BM_PrevTradingDay);

void BM_YearRange(benchmark::State& state) {
    MarketSessionManager* calendar = loadedCalendar();
    std::vector<int32_t> days;
    for (auto _ : state) {
        // The output vector is cleared so that each iteration starts from empty. Its capacity from
        // earlier iterations is kept, which leaves the buffer's growth mostly outside the measured
        // cost.
        days.clear();
        calendar->getTradingDay("CS", 20190101, 20191231, days);
        benchmark::DoNotOptimize(days.data());
    }
}
BENCHMARK(BM_YearRange);

void BM_PeriodPick(benchmark::State& state, const char* letter, int32_t index) {
    MarketSessionManager* calendar = loadedCalendar();
    std::vector<int32_t> days;
    for (auto _ : state) {
        days.clear();
        // The pair {letter, index} is passed as the period pick over the same 2019 range that
        // BM_YearRange walks.
        calendar->getTradeDates("CS", 20190101, 20191231, {letter, index}, days);
        benchmark::DoNotOptimize(days.data());
    }
}
BENCHMARK_CAPTURE(BM_PeriodPick, LastDayOfEachMonth, "M", -1);
BENCHMARK_CAPTURE(BM_PeriodPick, FirstDayOfEachWeek, "W", 1);

}  // namespace
