#pragma once
// The threads of this process (their number, or their ids), and a bounded wait for the number to
// settle: threads that a termination stopped may still be leaving when it returns. Even a thread
// already joined may be listed for a moment: the system wakes the joining thread before it takes
// the ended one off the process's list.
#include <dirent.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <thread>

namespace kolvex3test {

// The system's ids of the threads the process lists now.
inline std::set<int32_t> threadIds() {
    std::set<int32_t> ids;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] != '.') ids.insert(static_cast<int32_t>(std::atoi(entry->d_name)));
        }
        ::closedir(tasks);
    }
    return ids;
}

inline int32_t threadCount() { return static_cast<int32_t>(threadIds().size()); }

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
