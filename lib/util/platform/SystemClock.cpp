#include "util/platform/SystemClock.h"

#include <time.h>

namespace sdkzif {
namespace platform {

int64_t wallClockMicroseconds() {
    struct timespec now {};
    // CLOCK_REALTIME cannot fail on Linux for a valid pointer; the zeroed value is a safe fallback.
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + static_cast<int64_t>(now.tv_nsec) / 1000;
}

}  // namespace platform
}  // namespace sdkzif
