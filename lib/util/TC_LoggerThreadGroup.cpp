/*
 * Runs one background thread that wakes every FLUSH_INTERVAL_MS, or on stop, and asks each
 * registered roll to flush. The roll set is read under mutex_ into a copy. The flushes then run
 * outside that lock, and the copied references keep the rolls alive meanwhile. lifecycleMutex_
 * serialises start and stop. The destructor stops the thread, then detaches the rolls from this
 * group.
 */
#include "util/TC_LoggerThreadGroup.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <vector>

namespace sdkzif {

TC_LoggerThreadGroup::~TC_LoggerThreadGroup() {
    stop();
    // The rolls are told outside mutex_, because forgetThreadGroup takes the roll's attachMutex_,
    // and attach and detach take that lock before this one.
    std::set<TC_AutoPtr<TC_LoggerRoll>> registered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        registered.swap(rolls_);
    }
    // A roll left pointing at a destroyed group would crash at its next line.
    for (const TC_AutoPtr<TC_LoggerRoll>& roll : registered) roll->forgetThreadGroup(this);
}

void TC_LoggerThreadGroup::start() {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (thread_) return;
    // Cleared before the thread starts, so run does not see a previous stop and exit at once.
    stopped_.store(false, std::memory_order_release);
    thread_ = std::make_unique<std::thread>(&TC_LoggerThreadGroup::run, this);
}

void TC_LoggerThreadGroup::stop() {
    std::lock_guard<std::mutex> lifecycle(lifecycleMutex_);
    if (isStopped()) return;
    flush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under mutex_ so the flush thread cannot check the predicate, miss this change and
        // then sleep through the notify.
        stopped_.store(true, std::memory_order_release);
        wakeUp_.notify_all();
    }
    if (thread_) {
        thread_->join();
        thread_.reset();
    }
}

void TC_LoggerThreadGroup::flush() {
    std::vector<TC_AutoPtr<TC_LoggerRoll>> registered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        registered.assign(rolls_.begin(), rolls_.end());
    }
    for (const TC_AutoPtr<TC_LoggerRoll>& roll : registered) {
        try {
            roll->flush();
        } catch (const std::exception& error) {
            std::cerr << "[TC_LoggerThreadGroup::flush] log flush error:" << error.what() << std::endl;
        } catch (...) {
        }
    }
}

void TC_LoggerThreadGroup::addRoll(const TC_AutoPtr<TC_LoggerRoll>& roll) {
    std::lock_guard<std::mutex> lock(mutex_);
    rolls_.insert(roll);
}

void TC_LoggerThreadGroup::removeRoll(const TC_LoggerRoll* roll) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = rolls_.begin(); it != rolls_.end(); ++it) {
        if (it->get() == roll) {
            rolls_.erase(it);
            return;
        }
    }
}

// A turn woken by the stop still flushes once before the thread ends.
void TC_LoggerThreadGroup::run() {
    while (!isStopped()) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wakeUp_.wait_for(lock, std::chrono::milliseconds(FLUSH_INTERVAL_MS),
                             [this] { return isStopped(); });
        }
        flush();
    }
}

TC_LoggerThreadGroup& globalLoggerThreadGroup() {
    static TC_LoggerThreadGroup* const group = [] {
        auto* created = new TC_LoggerThreadGroup();
        std::atexit([] { globalLoggerThreadGroup().stop(); });
        return created;
    }();
    return *group;
}

}  // namespace sdkzif
