// The column form of a range field query as Python builds it: 5000 trade dates x 20 fields of one
// symbol turned into a dict of numpy columns, against the baseline of numpy building the same
// columns from a list of (tradeDate, symbol, field...) tuples of the same numbers, measured in the
// same run (counter ratio_to_baseline: our time / the baseline's time).
#include <benchmark/benchmark.h>

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <chrono>
#include <cmath>
#include <string>

#include "wrapper_python/SeriesFieldForms.h"

namespace {

namespace bp = boost::python;

constexpr int32_t kDays = 5000;
constexpr int32_t kFields = 20;
const char* const kSymbol = "600000.CS";

// The interpreter with numpy, made once for the process.
void ensureInterpreter() {
    static const bool ready = [] {
        Py_InitializeEx(0);
        bp::numpy::initialize();
        return true;
    }();
    static_cast<void>(ready);
}

const API2Py::DateFieldValues& fieldValues() {
    static const API2Py::DateFieldValues values = [] {
        API2Py::DateFieldValues filled;
        for (int32_t day = 0; day < kDays; ++day) {
            std::map<std::string, double>& row = filled[20000101 + day];
            for (int32_t field = 0; field < kFields; ++field) {
                row["F" + std::to_string(field)] = day * 0.5 + field + 0.125;
            }
        }
        return filled;
    }();
    return values;
}

// A Python function that builds the columns from the prepared tuples.
bp::object baselineBuilder() {
    bp::dict scope;
    scope["rows"] = [] {
        bp::list rows;
        for (const auto& [date, fields] : fieldValues()) {
            bp::list row;
            row.append(date);
            row.append(kSymbol);
            for (const auto& entry : fields) row.append(entry.second);
            rows.append(bp::tuple(row));
        }
        return rows;
    }();
    bp::exec(
        "import numpy as np\n"
        "names = ['tradeDate', 'symbol'] + ['F%d' % i for i in range(20)]\n"
        "layout = [('tradeDate', np.int32), ('symbol', 'U16')] + [(n, np.float64) for n in names[2:]]\n"
        "def build():\n"
        "    table = np.array(rows, dtype=layout)\n"
        "    return {name: table[name] for name in names}\n",
        scope);
    return scope["build"];
}

double secondsOf(const std::function<void()>& action, int32_t repeat) {
    double best = INFINITY;
    for (int32_t attempt = 0; attempt < repeat; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        action();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_BaselineNumpyFromTuples(benchmark::State& state) {
    ensureInterpreter();
    const bp::object build = baselineBuilder();
    for (auto _ : state) benchmark::DoNotOptimize(build().ptr());
    state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_BaselineNumpyFromTuples)->Unit(benchmark::kMillisecond);

void BM_RangeFieldsColumnForm(benchmark::State& state) {
    ensureInterpreter();
    const API2Py::DateFieldValues& values = fieldValues();
    const bp::object build = baselineBuilder();
    const double baseline = secondsOf([&] { benchmark::DoNotOptimize(build().ptr()); }, 5);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(API2Py::severalDaysFieldsToPython(values, kSymbol, true).ptr());
    const double perCall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = baseline * 1e3;
    state.counters["ratio_to_baseline"] = perCall / baseline;
    state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_RangeFieldsColumnForm)->Unit(benchmark::kMillisecond);

}  // namespace
