/*
 * Runs the beat on its own thread once per interval from construction until stop sets the flag
 * under the mutex and wakes the wait, then joins the thread.
 */
#include "event/HeartbeatThread.h"

#include <utility>

namespace ryn {

// The thread starts last because _thread is declared after every field that run reads.
HeartbeatThread::HeartbeatThread(std::chrono::milliseconds interval, Beat beat)
    : _interval(interval), _beat(std::move(beat)), _thread([this] { run(); }) {}

HeartbeatThread::~HeartbeatThread() { stop(); }

void HeartbeatThread::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopRequested = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void HeartbeatThread::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // The steady clock: a wall-clock step must neither stall nor hurry the heartbeat.
        const auto due = std::chrono::steady_clock::now() + _interval;
        if (_wake.wait_until(lock, due, [this] { return _stopRequested; })) return;
        lock.unlock();
        _beat();
        lock.lock();
    }
}

}  // namespace ryn
