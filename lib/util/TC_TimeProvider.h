#pragma once
// The process-wide cached clock: its own thread refreshes the current time every 10 ms so that
// log heads and log rolls read the current second without a system call.
//
// The provider is created once and never destroyed, so its detached refresh thread can never
// outlive it. `terminate` stops the refresh; the next `getInstance` starts it again, so a
// strategy run that follows a shutdown in the same process sees time move.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sdkzif {

class TC_TimeProvider {
public:
    // The single instance, created on first use; starts the refresh thread when it is not running.
    static TC_TimeProvider* getInstance();

    // Seconds since 1970 of the cached time (at most about one refresh interval old while the
    // thread runs; frozen after `terminate`). Lock-free.
    int64_t getNowSeconds() const;

    // Milliseconds since 1970 read from the system clock itself, not from the cache.
    int64_t getNowMs() const;

    // Asks the refresh thread to end and wakes it; harmless when it is not running.
    void terminate();

    // True from the start of the refresh until a `terminate` (the thread may still be leaving).
    bool isRefreshing() const;

    // True while a refresh thread exists (it leaves promptly after `terminate`).
    bool isThreadAlive() const;

    TC_TimeProvider(const TC_TimeProvider&) = delete;
    TC_TimeProvider& operator=(const TC_TimeProvider&) = delete;

protected:
    TC_TimeProvider();
    virtual ~TC_TimeProvider() = default;

    // The refresh loop, run on the provider's own thread until a stop is requested.
    virtual void run();

private:
    static TC_TimeProvider* createInstance();

    // Starts the thread, or cancels a pending stop when the thread has not left yet.
    void start();
    void refreshSpareSlot();

    const int32_t refreshIntervalMs_ = 10;

    // Two cached readings as microseconds since 1970; the thread writes only the slot that is not
    // current and then flips the index, so readers see a complete value.
    std::atomic<int64_t> slotMicroseconds_[2];
    std::atomic<int32_t> currentSlot_ {0};

    // Guard the paced wait and the start/stop handshake.
    mutable std::mutex paceMutex_;
    std::condition_variable paceSignal_;
    bool stopRequested_ = false;
    bool threadAlive_ = false;
    std::atomic<bool> refreshing_ {false};
};

}  // namespace sdkzif
