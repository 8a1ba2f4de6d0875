#pragma once
// Waiting in tests for something another thread brings about, bounded by a limit that only a
// fault would reach.
#include <chrono>
#include <functional>
#include <thread>

namespace kolvex3test {

// Polls the condition every 5 ms until it holds or the limit passes; whether it holds. The default
// limit is far beyond what a loaded two-core machine needs for a reconnect and a reply (a second
// or so): a condition that never comes only makes a failing test slower.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace kolvex3test
