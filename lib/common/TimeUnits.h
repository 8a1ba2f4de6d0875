#pragma once
// The fixed lengths of the time units the kit counts in (a calendar day is always 86400 seconds:
// local time is UTC shifted by the one zone offset of the process).
#include <cstdint>

namespace ryn {

inline constexpr int64_t kMsPerSecond = 1000;
inline constexpr int64_t kSecondsPerMinute = 60;
inline constexpr int64_t kSecondsPerHour = 3600;
inline constexpr int64_t kSecondsPerDay = 86400;
inline constexpr int64_t kMsPerDay = kSecondsPerDay * kMsPerSecond;

}  // namespace ryn
