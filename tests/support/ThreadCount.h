#pragma once
// The number of threads of this process, and a bounded wait for it to settle: threads that a
// termination stopped may still be leaving when it returns.
#include <dirent.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace kolvex3test {

inline int32_t threadCount() {
    int32_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] != '.') ++count;
        }
        ::closedir(tasks);
    }
    return count;
}

// The thread count once `settled` holds for it, or after `limit`.
template <typename Settled>
int32_t threadCountOnce(Settled settled, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const int32_t count = threadCount();
        if (settled(count) || std::chrono::steady_clock::now() > deadline) return count;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The thread count once it has come to `expected`, or after `limit`.
inline int32_t settledThreadCount(int32_t expected, std::chrono::milliseconds limit) {
    return threadCountOnce([expected](int32_t count) { return count == expected; }, limit);
}

// The thread count once it is at most `most`, or after `limit`.
inline int32_t threadCountAtMost(int32_t most, std::chrono::milliseconds limit) {
    return threadCountOnce([most](int32_t count) { return count <= most; }, limit);
}

}  // namespace kolvex3test
