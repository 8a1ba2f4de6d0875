#pragma once
// The strategy's current time. In a live run it is the wall clock, pushed forward by any event
// carrying a later time; in a back-test it is the time of the last event the engine replayed, so
// the strategy sees historic time, never the wall clock.
//
// The engine writes the two members directly; any thread may read them. They are atomics so
// that a reader on another thread sees a whole value (at worst a moment old).
#include <atomic>
#include <cstdint>

#include "util/TC_Singleton.h"

namespace ryn {

class Clock : public sdkzif::TC_Singleton<Clock, sdkzif::CreateUsingNew, sdkzif::DefaultLifetime> {
public:
    // Live mode: the later of the wall clock and latestEventTime; simulated: latestEventTime.
    int64_t getNowMs() const;

    // 1: live run, follows the wall clock; 0: simulated (back-test), shows only event times.
    std::atomic<int32_t> realTimeMode {1};
    // Milliseconds since 1970 of the last event the engine recorded (not necessarily the largest).
    std::atomic<int64_t> latestEventTime {0};

private:
    friend class sdkzif::CreateUsingNew<Clock>;
    Clock() = default;
};

}  // namespace ryn
