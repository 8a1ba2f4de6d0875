#pragma once
// A thread-safe double-ended queue: producers on any thread push, a consumer pops (optionally
// waiting) or takes everything at once. Used for the log roll's pending lines and the strategy
// engine's event queue.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace sdkzif {

template <typename T>
class TC_SyncQueue {
public:
    // Wait value of pop_front that waits without a time limit.
    static constexpr int64_t WAIT_FOREVER = -1;

    TC_SyncQueue() = default;
    TC_SyncQueue(const TC_SyncQueue&) = delete;
    TC_SyncQueue& operator=(const TC_SyncQueue&) = delete;

    // Appends a copy of `item` (made before the lock is taken) and wakes one waiting consumer.
    void push_back(const T& item) { push_back(T(item)); }

    void push_back(T&& item) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.push_back(std::move(item));
            ++count_;
        }
        // After the mutex is released: a consumer woken while the producer still held it would
        // only block on the mutex and need a second wake-up, which doubles the hand-over's latency.
        condition_.notify_one();
    }

    // Puts `item` before every queued item (it is taken next) and wakes one waiting consumer.
    void push_front(T&& item) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.push_front(std::move(item));
            ++count_;
        }
        condition_.notify_one();
    }

    // Takes the front item into `out`. When the queue is empty: with waitMs 0 returns false at
    // once; otherwise waits once (WAIT_FOREVER: without a time limit, else at most waitMs
    // milliseconds) and then takes the front item if one has arrived. A wake-up that finds the
    // queue empty returns false.
    bool pop_front(T& out, int64_t waitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (items_.empty()) {
            if (waitMs == 0) return false;
            if (waitMs < 0) {
                condition_.wait(lock);
            } else {
                condition_.wait_for(lock, std::chrono::milliseconds(waitMs));
            }
        }
        return takeFront(out);
    }

    // Like pop_front, but the wait is given up as soon as `stopWaiting()` holds; the predicate is
    // evaluated under the queue's mutex before waiting and after every wake-up, so a stop that is
    // signalled through notifyAll is never missed and a spurious wake-up never ends the wait.
    template <typename StopPredicate>
    bool pop_front(T& out, int64_t waitMs, StopPredicate stopWaiting) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto ready = [&] { return !items_.empty() || stopWaiting(); };
        if (waitMs < 0) {
            condition_.wait(lock, ready);
        } else if (waitMs > 0) {
            condition_.wait_for(lock, std::chrono::milliseconds(waitMs), ready);
        }
        return takeFront(out);
    }

    // Wakes every waiting consumer.
    void notifyAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        condition_.notify_all();
    }

    // Moves every queued item into `out` (which is replaced) in one step and empties the queue.
    void swap(std::deque<T>& out) {
        std::deque<T> taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken.swap(items_);
            count_ = 0;
        }
        out.swap(taken);
    }

    uint64_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

    bool empty() const { return size() == 0; }

private:
    bool takeFront(T& out) {
        if (items_.empty()) return false;
        out = std::move(items_.front());
        items_.pop_front();
        --count_;
        return true;
    }

    std::deque<T> items_;
    uint64_t count_ = 0;  // kept beside the deque so size() is one locked read
    std::condition_variable condition_;
    mutable std::mutex mutex_;
};

}  // namespace sdkzif
