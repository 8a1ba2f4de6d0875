#pragma once
// Values waiting for something with a deadline, keyed by a 32-bit id and kept in insertion
// order: the I/O core's connects in progress, failed when older than the time-out.
// All operations are thread-safe; the time-out callback runs with the queue unlocked.
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "util/SteadyClock.h"
#include "util/TC_HandleBase.h"

namespace sdkzif {

template <typename T>
class TC_TimeoutQueue : public TC_HandleBase {
public:
    using TimeoutCallback = std::function<void(T&)>;
    // Milliseconds of a monotonic clock; the steady clock unless a test injects another.
    using Clock = std::function<int64_t()>;

    explicit TC_TimeoutQueue(int64_t timeoutMs = 1000) : timeoutMs_(timeoutMs), clock_(&steadyNowMs) {}

    void setTimeout(int64_t timeoutMs) {
        std::lock_guard<std::mutex> lock(mutex_);
        timeoutMs_ = timeoutMs;
    }

    void setClock(Clock clock) {
        std::lock_guard<std::mutex> lock(mutex_);
        clock_ = std::move(clock);
    }

    // Adds the value under `key` and starts its time; false (and nothing changed, the time not
    // refreshed) when the key is already queued.
    bool push(const T& value, uint32_t key) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (entries_.count(key) != 0) return false;
        timeList_.push_back(TimeNode{clock_(), key});
        entries_.emplace(key, Entry{value, std::prev(timeList_.end())});
        return true;
    }

    // Takes the key's value out of the queue; a default (null) value when the key is absent.
    T erase(uint32_t key) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = entries_.find(key);
        if (found == entries_.end()) return T();
        T value = std::move(found->second.value);
        timeList_.erase(found->second.position);
        entries_.erase(found);
        return value;
    }

    // Takes out, oldest first, every value queued more than the time-out ago (measured against
    // one reading of the clock) and calls `callback` with each, the queue unlocked. Exceptions of
    // the callback (an empty callback included) are ignored.
    void timeout(const TimeoutCallback& callback) {
        std::unique_lock<std::mutex> lock(mutex_);
        const int64_t now = clock_();
        while (!timeList_.empty() && now - timeList_.front().insertedMs > timeoutMs_) {
            auto found = entries_.find(timeList_.front().key);
            T value = std::move(found->second.value);
            entries_.erase(found);
            timeList_.pop_front();
            lock.unlock();
            try {
                callback(value);
            } catch (...) {
            }
            lock.lock();
        }
    }

    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }

private:
    struct TimeNode {
        int64_t insertedMs;
        uint32_t key;
    };
    struct Entry {
        T value;
        typename std::list<TimeNode>::iterator position;
    };

    mutable std::mutex mutex_;
    int64_t timeoutMs_;
    std::unordered_map<uint32_t, Entry> entries_;
    std::list<TimeNode> timeList_;  // oldest first
    Clock clock_;
};

}  // namespace sdkzif
