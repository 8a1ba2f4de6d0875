#include "strategy/engine/MatchTime.h"

#include "util/TC_TimeUtil.h"

namespace ryn {

namespace {

constexpr int64_t MINUTES_PER_HOUR = 60;
constexpr int64_t MS_PER_MINUTE = 60 * 1000;
constexpr int64_t MINUTES_PER_DAY = 24 * MINUTES_PER_HOUR;

// The local minute of the day of a moment: the process's fixed zone offset applied to the
// milliseconds, then floor division (moments before 1970 included).
int64_t localMinuteOfDay(int64_t timeMs) {
    const int64_t localMs = timeMs + sdkzif::TC_TimeUtil::zoneOffsetSeconds() * 1000;
    int64_t minutes = localMs / MS_PER_MINUTE;
    if (localMs % MS_PER_MINUTE < 0) --minutes;
    const int64_t minute = minutes % MINUTES_PER_DAY;
    return minute < 0 ? minute + MINUTES_PER_DAY : minute;
}

// The minute of the day that hours:minutes names.
int64_t minuteOfDay(int64_t hours, int64_t minutes) { return hours * MINUTES_PER_HOUR + minutes; }

bool rangeHolds(const StaticConfigManager::MatchTimeRange& range, int64_t minute) {
    if (range.startHour > range.endHour) return false;
    return minute >= minuteOfDay(range.startHour, range.startMinute) &&
           minute <= minuteOfDay(range.endHour, range.endMinute);
}

}  // namespace

bool isWithinMatchTimeRanges(int64_t timeMs, const std::vector<StaticConfigManager::MatchTimeRange>& ranges) {
    if (ranges.empty()) return true;
    const int64_t minute = localMinuteOfDay(timeMs);
    for (const auto& range : ranges) {
        if (rangeHolds(range, minute)) return true;
    }
    return false;
}

}  // namespace ryn
