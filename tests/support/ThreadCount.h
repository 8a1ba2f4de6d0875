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

// The thread count once it has come to `expected`, or after `limit`.
inline int32_t settledThreadCount(int32_t expected, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const int32_t count = threadCount();
        if (count == expected || std::chrono::steady_clock::now() > deadline) return count;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace kolvex3test
