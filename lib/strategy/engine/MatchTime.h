#pragma once
// The match-time test of the engine: whether a moment's local time of day (hours and minutes)
// lies in one of the configured match time ranges. The dispatch loop runs it for every quote, so
// it is arithmetic on the milliseconds, not a formatted time text.
#include <cstdint>
#include <vector>

#include "strategy/config/StaticConfigManager.h"

namespace ryn {

// True when `ranges` is empty, or when hour:minute of the local time of `timeMs` lies in a
// range, both bounds included. A range whose start hour is after its end hour holds nothing.
bool isWithinMatchTimeRanges(int64_t timeMs, const std::vector<StaticConfigManager::MatchTimeRange>& ranges);

}  // namespace ryn
