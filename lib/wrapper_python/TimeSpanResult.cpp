/*
 * Turns a span in seconds into the bar-span enumeration, throwing overflow_error when the value
 * falls outside the 32-bit range.
 */
#include "wrapper_python/TimeSpanResult.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace API2Py {

ryn::RYN_BAR_TIMESPAN timeSpanOf(int64_t seconds) {
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
        throw std::overflow_error("a bar span of " + std::to_string(seconds) + " seconds is out of range");
    }
    // Any in-range value is cast, whether or not it names an enumerator.
    return static_cast<ryn::RYN_BAR_TIMESPAN>(static_cast<int32_t>(seconds));
}

}  // namespace API2Py
