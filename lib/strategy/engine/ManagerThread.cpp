/*
 * Runs the process-wide heartbeat thread. Settings and the stop flag live under _mutex, and the
 * thread handle lives under _threadMutex, which is always taken first. The loop checks the stop
 * flag, beats, then sleeps on _wake. A failed beat ends the loop by setting the flag itself, and
 * terminate or start wakes the sleep and joins the thread.
 */
#include "strategy/engine/ManagerThread.h"

#include "event/EventFactory.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/TC_Logger.h"

namespace ryn {

void ManagerThread::setEngine(StrategyProxy* engine) {
    std::lock_guard<std::mutex> lock(_mutex);
    _engine = engine;
}

void ManagerThread::setInited(bool inited) {
    std::lock_guard<std::mutex> lock(_mutex);
    _inited = inited;
}

void ManagerThread::setIntervalMs(int32_t intervalMs) {
    std::lock_guard<std::mutex> lock(_mutex);
    _intervalMs = intervalMs;
}

void ManagerThread::start() {
    std::lock_guard<std::mutex> threadLock(_threadMutex);
    if (_thread) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
            _wake.notify_all();
        }
        // Joined without _mutex held: the thread's loop takes _mutex, so joining while holding it
        // would block both sides.
        joinThread();
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Cleared only after the join, so the new thread does not exit at its first check.
        _stop = false;
    }
    _thread = std::make_unique<std::thread>([this] { run(); });
}

void ManagerThread::terminate() {
    std::lock_guard<std::mutex> threadLock(_threadMutex);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A repeated terminate, or one with no thread started, returns here. A thread that ended
        // by itself still has its handle, so it is joined.
        if (_stop && !_thread) return;
        _stop = true;
        _wake.notify_all();
    }
    joinThread();
}

void ManagerThread::release(const StrategyProxy* engine) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_engine != engine) return;
    }
    // Called outside _mutex because terminate takes it. The engine is compared again afterwards,
    // since setEngine may have run in between.
    terminate();
    std::lock_guard<std::mutex> lock(_mutex);
    if (_engine == engine) _engine = nullptr;
}

void ManagerThread::joinThread() {
    if (!_thread) return;
    if (_thread->joinable()) _thread->join();
    _thread.reset();
}

void ManagerThread::run() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Without init the thread returns at once. Its handle stays until the next start or
        // terminate joins it.
        if (!_inited) {
            KLOG_ERROR("manage have not init succ!");
            return;
        }
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stop) break;
        }
        if (!beat()) {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
            break;
        }
        waitInterval();
    }
    KLOG_INFO("heartbeat thread exit loop!");
}

bool ManagerThread::beat() {
    // The pointer is copied under the lock and used outside it, so a send never holds _mutex.
    StrategyProxy* engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        engine = _engine;
    }
    if (engine == nullptr || engine->isTerminated()) return false;
    try {
        if (engine->isStrategyClientConnected()) {
            engine->sendStrategyEvent(createEvent(StrategyProxy::HEARTBEAT_EVENT_ID));
        }
    } catch (const std::exception& error) {
        KLOG_ERROR("exception:" << error.what());
    } catch (...) {
        KLOG_ERROR("unknown exception.");
    }
    return true;
}

void ManagerThread::waitInterval() {
    std::unique_lock<std::mutex> lock(_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_intervalMs);
    // The predicate sends spurious wake-ups back to sleep and ends the wait as soon as _stop is
    // set. The interval is read on each wait, so setIntervalMs takes effect from the next wait.
    _wake.wait_until(lock, deadline, [this] { return _stop; });
}

}  // namespace ryn
