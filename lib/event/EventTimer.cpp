#include "event/EventTimer.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"

namespace ryn {

namespace {
// The longest single wait: an idle timer looks again every second, and a deadline far ahead is
// approached in steps, so that a step of the wall clock delays no firing by more than this.
constexpr uint64_t kLongestWaitMs = 1000;
}  // namespace

EventTimer::EventTimer() = default;

EventTimer::~EventTimer() { stop(); }

void EventTimer::addTimer(const EventPtr& event, uint64_t deadlineMs, int64_t periodMs) {
    // One lock section for the check and the insertion, so that two threads scheduling the same
    // event object cannot both pass the check.
    std::lock_guard<std::mutex> lock(timerMutex_);
    throwIfScheduled(event);
    deadlineMap_[deadlineMs].insert(event);
    registeredTimers_[event] = periodMs;
    if (deadlineMs <= deadlineMap_.begin()->first) timerCond_.notify_all();
}

void EventTimer::addTimerAt(const EventPtr& event, uint64_t deadlineMs) { addTimer(event, deadlineMs, 0); }

void EventTimer::addPeriodicTimer(const EventPtr& event, int64_t periodMs) {
    addTimer(event, static_cast<uint64_t>(nowMs() + periodMs), periodMs);
}

void EventTimer::checkDuplicate(const EventPtr& event) {
    std::lock_guard<std::mutex> lock(timerMutex_);
    throwIfScheduled(event);
}

void EventTimer::throwIfScheduled(const EventPtr& event) const {
    if (registeredTimers_.count(event) != 0) throw TimerDuplicateException(event);
}

void EventTimer::fireTimers(const EventSet& due) {
    for (const EventPtr& event : due) {
        // A failing handler costs only its own firing: the rest of the pass still fires and a
        // periodic timer is still rescheduled.
        try {
            onTimerEvent(event);
        } catch (const std::exception& error) {
            KLOG_ERROR("exception:" << error.what());
        } catch (...) {
            KLOG_ERROR("exception:unknown");
        }
        int64_t period = 0;
        {
            std::lock_guard<std::mutex> lock(timerMutex_);
            const auto found = registeredTimers_.find(event);
            if (found == registeredTimers_.end()) continue;
            period = found->second;
            registeredTimers_.erase(found);
        }
        if (period == 0) continue;
        try {
            addTimer(event, static_cast<uint64_t>(nowMs() + period), period);
        } catch (const std::exception& error) {
            KLOG_ERROR("exception:" << error.what());
        }
    }
}

void EventTimer::start() {
    if (timerThread_) return;
    stopFlag_ = false;
    timerThread_.reset(new std::thread([this] { run(); }));
}

void EventTimer::stop() {
    stopFlag_ = true;
    {
        std::lock_guard<std::mutex> lock(timerMutex_);
        timerCond_.notify_all();
    }
    if (timerThread_) {
        timerThread_->join();
        timerThread_.reset();
    }
}

void EventTimer::run() {
    KLOG_INFO("start event timer..");
    while (!stopFlag_) {
        const EventSet due = takeDueOrWait();
        if (!due.empty()) fireTimers(due);
    }
}

EventTimer::EventSet EventTimer::takeDueOrWait() {
    std::unique_lock<std::mutex> lock(timerMutex_);
    // Checked under the lock: stop() notifies under the same lock, so a stop cannot slip in
    // between this check and the wait and leave the thread waiting for a far deadline.
    if (stopFlag_) return EventSet();
    uint64_t waitMs = kLongestWaitMs;
    if (!deadlineMap_.empty()) {
        const auto earliest = deadlineMap_.begin();
        const int64_t now = nowMs();
        const uint64_t nowUnsigned = now > 0 ? static_cast<uint64_t>(now) : 0;
        if (earliest->first <= nowUnsigned) {
            EventSet due = std::move(earliest->second);
            deadlineMap_.erase(earliest);
            return due;
        }
        waitMs = std::min(earliest->first - nowUnsigned, kLongestWaitMs);
    }
    timerCond_.wait_for(lock, std::chrono::milliseconds(static_cast<int64_t>(waitMs)));
    return EventSet();
}

int64_t EventTimer::nowMs() const { return sdkzif::TC_TimeUtil::nowMs(); }

}  // namespace ryn
