// The listing's check of a day's bar groups (KBarGroupCheck::blobFault over 300 groups of 240
// one-minute bars, every 30th group without bars) against its floor measured in the same run: the
// same whole reads (uncompress, the group read whole, each bar read whole) into a text, a group
// and a bar kept from one group to the next, without the check's own steps. The two alternate in
// each iteration; the counter "ratio_to_floor" is the check's CPU time over the floor's (goal: at
// most 1.05).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "KBarBenchData.h"
#include "ThreadCpuTime.h"
#include "records/algo/KBar.h"
#include "records/algo/KBarGroupBin.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/CompressUtil.h"
#include "strategy/store/KBarGroupCheck.h"
#include "support/KBarBlobs.h"

namespace {

constexpr std::size_t kGroups = 300;
constexpr std::size_t kEveryEmptyGroup = 30;

std::vector<std::string> dayOfGroups() {
    std::vector<std::string> blobs;
    for (std::size_t index = 0; index < kGroups; ++index) {
        const std::string symbol = std::to_string(600000 + index) + ".CS";
        blobs.push_back(index % kEveryEmptyGroup == 0 ? kbar_blobs::groupBlob(symbol, 60, {})
                                                      : kolvex3bench::minuteGroupBlob(symbol, 20190102));
    }
    return blobs;
}

// The whole reads of the check with every storage kept; the bars read, so that none is skipped.
class KeptStorageReads {
public:
    std::size_t run(const std::vector<std::string>& blobs) {
        std::size_t bars = 0;
        for (const std::string& blob : blobs) {
            if (!ryn::CompressUtil::lz4Uncompress(blob.data(), blob.size(), text_)) continue;
            ryn::binToObjWhole(text_, groupBin_);
            for (const algo::TimeStampKBar& entry : groupBin_.data) {
                bar_.resetDefault();
                ryn::binToObjWhole(entry.binData, bar_);
                bars += bar_.timeStop != 0 ? 1 : 0;
            }
        }
        return bars;
    }

private:
    std::string text_;
    algo::KBarGroupBin groupBin_;
    algo::KBar bar_;
};

std::size_t checkAll(const std::vector<std::string>& blobs) {
    std::size_t faults = 0;
    for (const std::string& blob : blobs) faults += ryn::KBarGroupCheck::blobFault(blob).empty() ? 0 : 1;
    return faults;
}

void BM_ListingCheckAgainstKeptStorageReads(benchmark::State& state) {
    const std::vector<std::string> blobs = dayOfGroups();
    KeptStorageReads floor;
    double checkNs = 0;
    double floorNs = 0;
    for (auto _ : state) {
        double start = kolvex3bench::threadCpuNs();
        if (checkAll(blobs) != 0) state.SkipWithError("a sound group was refused");
        checkNs += kolvex3bench::threadCpuNs() - start;
        start = kolvex3bench::threadCpuNs();
        benchmark::DoNotOptimize(floor.run(blobs));
        floorNs += kolvex3bench::threadCpuNs() - start;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["check_cpu_ms"] = checkNs / iterations / 1e6;
    state.counters["floor_cpu_ms"] = floorNs / iterations / 1e6;
    state.counters["ratio_to_floor"] = checkNs / floorNs;
}
BENCHMARK(BM_ListingCheckAgainstKeptStorageReads)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
