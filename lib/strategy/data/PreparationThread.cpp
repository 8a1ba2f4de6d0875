/*
 * Runs one body on its own thread and publishes its state under a mutex and condition shared by
 * waiters and pauses. start moves IDLE to RUNNING once, end records the outcome and wakes every
 * waiter, and stop raises the flag checked by waitUntil and pauseUnlessStopped. A separate mutex
 * keeps join off start's thread assignment.
 */
#include "strategy/data/PreparationThread.h"

#include <chrono>
#include <exception>
#include <utility>

#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"

namespace ryn {

PreparationThread::~PreparationThread() {
    stop();
    join();
}

void PreparationThread::start(std::function<void()> body, std::function<void(const std::string&)> onFailure) {
    std::lock_guard<std::mutex> threadLock(_threadMutex);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A second start, or one after the thread has ended, does nothing, because the state never
        // returns to IDLE.
        if (_state != State::IDLE) return;
        _state = State::RUNNING;
    }
    _thread = std::thread([this, body = std::move(body), onFailure = std::move(onFailure)] { run(body, onFailure); });
}

void PreparationThread::run(const std::function<void()>& body,
                            const std::function<void(const std::string&)>& onFailure) {
    std::string failure;
    try {
        body();
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception.";
    }
    if (failure.empty()) {
        end(State::FINISHED, failure);
        return;
    }
    KLOG_ERROR("exception:" << failure);
    sdkzif::printConsoleLine("exception:" + failure);
    // The end state is published before onFailure runs, so a woken waiter already sees
    // THREAD_ENDED even if the callback blocks.
    end(State::FAILED, failure);
    if (onFailure) onFailure(failure);
}

void PreparationThread::end(State state, const std::string& failure) {
    std::lock_guard<std::mutex> lock(_mutex);
    _state = state;
    _failure = failure;
    _cond.notify_all();
}

void PreparationThread::stop() {
    std::lock_guard<std::mutex> lock(_mutex);
    // Stored under the mutex, so a waiter between its check and its wait cannot miss this notify.
    _stop.store(true);
    _cond.notify_all();
}

void PreparationThread::join() {
    std::lock_guard<std::mutex> threadLock(_threadMutex);
    if (!_thread.joinable()) return;
    // Joining from the thread itself would throw std::system_error.
    if (_thread.get_id() == std::this_thread::get_id()) {
        _thread.detach();  // the thread's own last holder: it ends right after this
        return;
    }
    _thread.join();
}

void PreparationThread::notifyProgress() {
    std::lock_guard<std::mutex> lock(_mutex);
    _cond.notify_all();
}

PreparationThread::WaitOutcome PreparationThread::waitUntil(const std::function<bool()>& ready) {
    std::unique_lock<std::mutex> lock(_mutex);
    while (true) {
        // ready is tested before stop and the end state, so a condition met just as the thread
        // ends still yields READY.
        if (ready()) return WaitOutcome::READY;
        if (_stop.load()) return WaitOutcome::STOPPED;
        if (_state != State::RUNNING) return WaitOutcome::THREAD_ENDED;
        _cond.wait(lock);
    }
}

std::string PreparationThread::failure() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _failure;
}

bool PreparationThread::pauseUnlessStopped(int64_t milliseconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    return !_cond.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return _stop.load(); });
}

}  // namespace ryn
