#pragma once
// Fires events at wall-clock times on a thread of its own. A derived class schedules event
// handles once at an absolute time or periodically and receives each due event in onTimerEvent,
// on the timer thread and without the timer's lock held (so it may schedule further timers).
//
// Deadlines are wall-clock milliseconds since 1970 (also in a back-test, never the strategy
// clock); the waits between them are measured with the steady clock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "event/Event.h"
#include "event/TimerDuplicateException.h"

namespace ryn {

class EventTimer {
public:
    // Hashes an event handle by the identity of the event object, not by its id.
    struct EventIdentityHash {
        size_t operator()(const EventPtr& event) const { return std::hash<const Event*>()(event.get()); }
    };
    using EventSet = std::unordered_set<EventPtr, EventIdentityHash>;

    EventTimer();
    EventTimer(const EventTimer&) = delete;
    EventTimer& operator=(const EventTimer&) = delete;
    // Stops the thread when the owner has not (the owner should stop first: the thread calls the
    // derived class's onTimerEvent).
    virtual ~EventTimer();

    // Called on the timer thread for every due event; may throw std::exception derivatives only
    // (they are logged and the timer goes on).
    virtual void onTimerEvent(const EventPtr& event) = 0;

    // Schedules the event (a non-null handle) at the deadline; a period other than 0 reschedules
    // it that many milliseconds after each firing ends. Throws TimerDuplicateException, changing
    // nothing, when the same event object is already scheduled.
    void addTimer(const EventPtr& event, uint64_t deadlineMs, int64_t periodMs);
    // Fires once at the deadline (one already past fires in the next pass).
    void addTimerAt(const EventPtr& event, uint64_t deadlineMs);
    // Fires one period from now, then one period after the end of each firing.
    void addPeriodicTimer(const EventPtr& event, int64_t periodMs);
    // Throws TimerDuplicateException when the event object is scheduled.
    void checkDuplicate(const EventPtr& event);
    // Hands every event of the due set to onTimerEvent and reschedules the periodic ones.
    void fireTimers(const EventSet& due);

    // Starts the timer thread (again after a stop); scheduled timers fire once it runs.
    void start();
    // Ends the thread promptly (a firing in progress finishes its pass first) and joins it.
    void stop();

protected:
    // The body of the timer thread.
    virtual void run();
    // The current wall-clock time in milliseconds since 1970.
    virtual int64_t nowMs() const;

private:
    void throwIfScheduled(const EventPtr& event) const;
    // Takes the earliest deadline's events once it is due, or waits until it is (at most one
    // second, so that a step of the wall clock is noticed).
    EventSet takeDueOrWait();

    std::atomic<bool> stopFlag_{false};
    // Every scheduled event and its period (0 for a one-shot timer).
    std::unordered_map<EventPtr, int64_t, EventIdentityHash> registeredTimers_;
    // The pending firings by deadline; the events due at one millisecond share an entry.
    std::map<uint64_t, EventSet> deadlineMap_;
    mutable std::mutex timerMutex_;
    std::condition_variable timerCond_;
    std::unique_ptr<std::thread> timerThread_;
};

}  // namespace ryn
