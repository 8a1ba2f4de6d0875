#pragma once
// The back-test preparation thread with what connects it to the thread that waits for its
// progress: one lock and one condition, woken after every prepared date, when the thread ends
// (normally or on an exception) and on stop. A waiter never waits for a thread that has ended:
// it learns that what it waits for will not come. The stop flag also cuts short the pauses of the
// live preparation.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ryn {

class PreparationThread {
public:
    enum class WaitOutcome { READY, STOPPED, THREAD_ENDED };

    PreparationThread() = default;
    // Stops and joins the thread.
    ~PreparationThread();
    PreparationThread(const PreparationThread&) = delete;
    PreparationThread& operator=(const PreparationThread&) = delete;

    // Runs `body` on a new thread (once). An exception escaping it is logged ("exception:" and
    // its text, also on standard output), remembered, the waiters are woken, and `onFailure`
    // gets its text on the dying thread.
    void start(std::function<void()> body, std::function<void(const std::string&)> onFailure);
    // Raises the stop flag (for good) and wakes every waiter and pause.
    void stop();
    bool isStopped() const { return _stop.load(); }
    // Joins the thread if one was started (never from the thread itself).
    void join();

    // Wakes the waiters: the thread has prepared a date.
    void notifyProgress();
    // Blocks until `ready` holds (checked under the lock after every wake-up), the stop flag is
    // raised, or no thread runs that could make it hold (never started, ended, or died).
    WaitOutcome waitUntil(const std::function<bool()>& ready);
    // The text of the exception that ended the thread; empty while it runs or after a normal end.
    std::string failure() const;

    // Sleeps for the time unless stop comes first: false when stopped.
    bool pauseUnlessStopped(int64_t milliseconds);

private:
    enum class State { IDLE, RUNNING, FINISHED, FAILED };

    void run(const std::function<void()>& body, const std::function<void(const std::string&)>& onFailure);
    void end(State state, const std::string& failure);

    mutable std::mutex _mutex;
    std::condition_variable _cond;
    std::atomic<bool> _stop{false};
    State _state = State::IDLE;  // under _mutex
    std::string _failure;        // under _mutex
    std::mutex _threadMutex;     // start against join
    std::thread _thread;
};

}  // namespace ryn
