#pragma once
// What the Python-facing benchmarks share: the interpreter with numpy, made once for the process,
// and a run timed against a Python baseline measured in the same run (counters baseline_ms and
// ratio_to_baseline: our time per call / the baseline's best time).
#include <benchmark/benchmark.h>

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace kolvex3bench {

inline void ensureInterpreter() {
    static const bool ready = [] {
        Py_InitializeEx(0);
        boost::python::numpy::initialize();
        return true;
    }();
    static_cast<void>(ready);
}

// The best of `repeat` timings of the action, in seconds.
inline double bestSeconds(const std::function<void()>& action, int32_t repeat) {
    double best = INFINITY;
    for (int32_t attempt = 0; attempt < repeat; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        action();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Times every iteration of `measured` and reports it against the baseline's best of five.
inline void runAgainstBaseline(benchmark::State& state, const std::function<void()>& baseline,
                               const std::function<void()>& measured) {
    const double baselineSeconds = bestSeconds(baseline, 5);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) measured();
    const double perCall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["baseline_ms"] = baselineSeconds * 1e3;
    state.counters["ratio_to_baseline"] = perCall / baselineSeconds;
}

}  // namespace kolvex3bench
