// Cost of the log-line macros: a line below the logger's level, and lines per second written to
// the day's file by 1 and 8 logging threads (each measured up to the point where every line is in
// the file).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/GlobalEnv.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"
#include "util/TC_LoggerThreadGroup.h"

namespace {

void BM_FilteredOutLine(benchmark::State& state) {
    sdkzif::globalLogger().setLogLevel("INFO");
    int64_t value = 0;
    for (auto _ : state) {
        KLOG_DEBUG("filtered|value=" << value << "|text=" << "some text");
        benchmark::DoNotOptimize(++value);
    }
    sdkzif::globalLogger().setLogLevel("DEBUG");
}
BENCHMARK(BM_FilteredOutLine);

// Logging to a file in a fresh directory through the working set-up (flush thread, daily file).
class LogDirectory {
public:
    LogDirectory() {
        std::string pattern = "/tmp/kolvex3-bench-log-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        ryn::GlobalEnv::getInstance()->initLog(false, path_ + "/logs");
    }
    ~LogDirectory() {
        ryn::GlobalEnv::getInstance()->stopLog();
        sdkzif::TC_FileUtil::removePath(path_, true);
    }

private:
    std::string path_;
};

void BM_LinesToFile(benchmark::State& state) {
    const int threadCount = static_cast<int>(state.range(0));
    constexpr int kLinesPerThread = 20000;
    LogDirectory directory;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLinesPerThread; ++i) {
                    KLOG_INFO("onTick|symbol=600000.CS|thread=" << t << "|seq=" << i << "|price=" << 10.25);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        sdkzif::globalLoggerThreadGroup().flush();  // every line is in the file
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * threadCount * kLinesPerThread);
}
BENCHMARK(BM_LinesToFile)->Arg(1)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
