#pragma once
// The strategy bridge's lock: held across every Python callback and every registration. It is
// not re-entrant; a callback that tries to take it again (by registering an analyzer) gets an
// exception instead of a hang.
#include <atomic>
#include <mutex>
#include <thread>

namespace ryn {

class BridgeLock {
public:
    // Throws StrategyException when the calling thread holds the lock already.
    void lock();
    void unlock();

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};

}  // namespace ryn
