/*
 * Reads each atomic once per call, and any realTimeMode other than 1 yields the recorded event
 * time alone.
 */
#include "common/Clock.h"

#include <algorithm>

#include "util/TC_TimeUtil.h"

namespace ryn {

int64_t Clock::getNowMs() const {
    const int64_t eventTime = latestEventTime.load();
    if (realTimeMode.load() != 1) return eventTime;
    return std::max(sdkzif::TC_TimeUtil::nowMs(), eventTime);
}

}  // namespace ryn
