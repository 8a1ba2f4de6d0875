/*
 * Warns with hysteresis: after one warning the bar rises to 2200, and only a queue of 200 or fewer
 * resets it to 2000.
 */
#include "strategy/engine/QueueWatchdog.h"

namespace ryn {

bool QueueWatchdog::shouldWarn(uint64_t queueSize) {
    if (queueSize >= _threshold) {
        _threshold = REPEATED_WARNING_SIZE;
        return true;
    }
    if (queueSize <= REARM_SIZE) _threshold = FIRST_WARNING_SIZE;
    return false;
}

}  // namespace ryn
