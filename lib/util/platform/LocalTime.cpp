#include "util/platform/LocalTime.h"

#include <time.h>

namespace sdkzif {
namespace platform {

bool utcFieldsOf(int64_t seconds, std::tm& fields) {
    const time_t moment = static_cast<time_t>(seconds);
    return gmtime_r(&moment, &fields) != nullptr;
}

bool localFieldsOf(int64_t seconds, std::tm& fields) {
    const time_t moment = static_cast<time_t>(seconds);
    return localtime_r(&moment, &fields) != nullptr;
}

int64_t secondsOfUtcFields(const std::tm& fields) {
    std::tm copy = fields;  // timegm normalises its argument; the caller's fields stay as they are
    return static_cast<int64_t>(timegm(&copy));
}

int64_t zoneOffsetAt(int64_t seconds) {
    std::tm local {};
    if (!localFieldsOf(seconds, local)) return 0;
    return secondsOfUtcFields(local) - seconds;
}

}  // namespace platform
}  // namespace sdkzif
