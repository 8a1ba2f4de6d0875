#pragma once
// The CPU time this thread has run, in nanoseconds: on a machine shared with other work, the
// time a benchmark waits for a core does not count against what it measures.
#include <time.h>

namespace kolvex3bench {

inline double threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

}  // namespace kolvex3bench
