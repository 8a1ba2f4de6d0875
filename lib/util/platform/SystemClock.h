#pragma once
// The wall clock of the machine (stands in for the Windows system file time).
// Waits and time-outs never use it: they use std::chrono::steady_clock.
#include <cstdint>

namespace sdkzif {
namespace platform {

// Microseconds since 1970-01-01 00:00:00 UTC read from CLOCK_REALTIME.
int64_t wallClockMicroseconds();

}  // namespace platform
}  // namespace sdkzif
