// 10,000 bars turned into the list of bar dicts that the "DF" functions return, against the
// baseline of a Python loop building the same dicts from tuples of the same numbers (with the
// time text already made), measured in the same run (counter ratio_to_baseline: our time / the
// baseline's time).
#include <benchmark/benchmark.h>

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "common/DateUtil.h"
#include "records/algo/KBar.h"
#include "wrapper_python/PyDictForms.h"
#include "PythonBenchSupport.h"

namespace {

namespace bp = boost::python;
using kolvex3bench::ensureInterpreter;

// Ten thousand is also the count that the check before timing requires of both results, and the
// items counted per iteration.
constexpr int32_t kBars = 10000;

// The bars are built once, on the first call, and shared by the baseline and the measured code so
// both work on the same numbers. For example, index 241 gets tradeDate 20190103 (240 bars a day),
// close 10.01 (close cycles every 50 bars), volume 341 and totalVolume 682.
const std::vector<algo::KBar>& bars() {
    static const std::vector<algo::KBar> made = [] {
        std::vector<algo::KBar> filled(kBars);
        for (int32_t index = 0; index < kBars; ++index) {
            algo::KBar& bar = filled[static_cast<size_t>(index)];
            bar.symbol = "600000.CS";
            bar.tradeDate = 20190102 + index / 240;
            bar.timeStop = 1546392660000 + int64_t{60000} * index;
            bar.timeSpan = 60;
            bar.close = 10.0 + index % 50 * 0.01;
            bar.open = bar.close - 0.02;
            bar.high = bar.close + 0.05;
            bar.low = bar.close - 0.05;
            bar.volume = 100.0 + index;
            bar.turnover = bar.volume * bar.close;
            bar.totalVolume = bar.volume * (index % 240 + 1);
            bar.preClose = 9.5;
        }
        return filled;
    }();
    return made;
}

// A Python function that builds the dicts from prepared tuples of the same numbers.
bp::object baselineBuilder() {
    // The order of values here must match the indices n[0]..n[17] that build reads. isSuspended is
    // always false, and timeStr is formatted here so that text formatting stays out of the
    // baseline's timing.
    bp::list rows;
    for (const algo::KBar& bar : bars()) {
        bp::list row;
        for (const bp::object& value :
             {bp::object(bar.symbol), bp::object(bar.tradeDate), bp::object(bar.timeStop), bp::object(bar.timeSpan),
              bp::object(bar.high), bp::object(bar.low), bp::object(bar.open), bp::object(bar.close),
              bp::object(bar.volume), bp::object(bar.turnover), bp::object(bar.totalVolume),
              bp::object(bar.totalTurnover), bp::object(bar.preClose), bp::object(bar.position),
              bp::object(bar.settle), bp::object(bar.preSettle), bp::object(false),
              bp::object(ryn::DateUtil::msToStamp(bar.timeStop))}) {
            row.append(value);
        }
        rows.append(bp::tuple(row));
    }
    bp::dict scope;
    scope["rows"] = rows;
    // Because exec uses scope as build's globals, the returned function keeps rows alive after
    // this call returns.
    bp::exec(
        "def build():\n"
        "    return [{'symbol': n[0], 'tradeDate': n[1], 'timeStop': n[2], 'timeSpan': n[3], 'high': n[4],\n"
        "             'low': n[5], 'open': n[6], 'close': n[7], 'volume': n[8], 'turnover': n[9],\n"
        "             'totalVolume': n[10], 'totalTurnover': n[11], 'preClose': n[12], 'position': n[13],\n"
        "             'settle': n[14], 'preSettle': n[15], 'isSuspended': n[16], 'timeStr': n[17]}\n"
        "            for n in rows]\n",
        scope);
    return scope["build"];
}

void BM_BaselinePythonDicts(benchmark::State& state) {
    ensureInterpreter();
    const bp::object build = baselineBuilder();
    // Each call builds a fresh list of 10,000 dicts, so the timing includes making every dict and
    // releasing the list.
    for (auto _ : state) benchmark::DoNotOptimize(build().ptr());
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_BaselinePythonDicts)->Unit(benchmark::kMillisecond);

void BM_BarDictList(benchmark::State& state) {
    ensureInterpreter();
    const bp::object build = baselineBuilder();
    // Both builders are run once before timing to confirm that each returns exactly kBars entries.
    if (bp::len(API2Py::barsToDictList(bars())) != kBars || bp::len(build()) != kBars) state.SkipWithError("wrong count");
    // The first lambda is the baseline and the second is the code measured against it.
    kolvex3bench::runAgainstBaseline(
        state, [&] { benchmark::DoNotOptimize(build().ptr()); },
        [&] { benchmark::DoNotOptimize(API2Py::barsToDictList(bars()).ptr()); });
    // The item count is bars converted per iteration, matching the baseline so their rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_BarDictList)->Unit(benchmark::kMillisecond);

}  // namespace
