#pragma once
// A thread that sleeps for the interval, then runs one beat, until stopped: the first beat comes
// one interval after the start. The sleep is a wait on a condition with a predicate, so stop
// wakes it at once instead of after up to a whole interval, and a spurious wake-up does not
// cause an early beat.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ryn {

class HeartbeatThread {
public:
    using Beat = std::function<void()>;

    // Starts the thread. The beat must not throw.
    HeartbeatThread(std::chrono::milliseconds interval, Beat beat);
    // Stops the thread.
    ~HeartbeatThread();

    HeartbeatThread(const HeartbeatThread&) = delete;
    HeartbeatThread& operator=(const HeartbeatThread&) = delete;

    // Wakes the wait and joins the thread; a beat in progress is finished first. Safe to call
    // more than once. Never called from the beat itself (it would wait for its own thread).
    void stop();

private:
    void run();

    const std::chrono::milliseconds _interval;
    const Beat _beat;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopRequested = false;  // guarded by _mutex
    std::thread _thread;
};

}  // namespace ryn
