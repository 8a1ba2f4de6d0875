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
#include "PythonBenchSupport.h"

namespace {

namespace bp = boost::python;
using kolvex3bench::ensureInterpreter;

constexpr int32_t kDays = 5000;
constexpr int32_t kFields = 20;
const char* const kSymbol = "600000.CS";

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
    kolvex3bench::runAgainstBaseline(
        state, [&] { benchmark::DoNotOptimize(build().ptr()); },
        [&] { benchmark::DoNotOptimize(API2Py::severalDaysFieldsToPython(values, kSymbol, true).ptr()); });
    state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(BM_RangeFieldsColumnForm)->Unit(benchmark::kMillisecond);

}  // namespace
