/*
 * Wraps the platform clock and zone offset into epoch arithmetic. Local time is computed as the
 * UTC fields of seconds plus one offset fixed at first use. Parsing reverses this: the local
 * fields are read as UTC and the same offset is subtracted.
 */
#include "util/TC_TimeUtil.h"

#include "util/FloorDivision.h"
#include "util/TC_Strptime.h"
#include "util/platform/LocalTime.h"
#include "util/platform/SystemClock.h"

namespace sdkzif {
namespace {

const int64_t kMicrosecondsPerSecond = 1000000;
const int64_t kMicrosecondsPerMillisecond = 1000;
const size_t kFormatBufferSize = 255;

}  // namespace

TC_TimeOfDay TC_TimeOfDay::fromMicroseconds(int64_t microsecondsSince1970) {
    TC_TimeOfDay moment;
    // floorDiv keeps microseconds non-negative: -1 µs gives seconds -1 and microseconds 999999.
    moment.seconds = floorDiv(microsecondsSince1970, kMicrosecondsPerSecond);
    moment.microseconds =
        static_cast<int32_t>(microsecondsSince1970 - moment.seconds * kMicrosecondsPerSecond);
    return moment;
}

int TC_TimeUtil::getTimeOfDay(TC_TimeOfDay& now) {
    now = TC_TimeOfDay::fromMicroseconds(platform::wallClockMicroseconds());
    return 0;
}

int64_t TC_TimeUtil::nowMs() {
    // Floors, so times before 1970 round toward the earlier millisecond.
    return floorDiv(platform::wallClockMicroseconds(), kMicrosecondsPerMillisecond);
}

int64_t TC_TimeUtil::zoneOffsetSeconds() {
    // A function-local static: its one-time initialisation is thread-safe.
    static const int64_t offset =
        platform::zoneOffsetAt(floorDiv(platform::wallClockMicroseconds(), kMicrosecondsPerSecond));
    return offset;
}

bool TC_TimeUtil::toLocalTm(int64_t seconds, std::tm& fields) {
    int64_t localSeconds = 0;
    // The sum can overflow only for seconds near the int64 limits; that case returns false like an
    // unrepresentable moment.
    if (__builtin_add_overflow(seconds, zoneOffsetSeconds(), &localSeconds) ||
        !platform::utcFieldsOf(localSeconds, fields)) {
        fields = std::tm {};
        return false;
    }
    return true;
}

std::string TC_TimeUtil::formatTm(const std::tm& fields, const std::string& format) {
    char buffer[kFormatBufferSize] = {};
    // strftime returns 0 when the result, with its terminator, does not fit, which yields an empty
    // string.
    const size_t length = std::strftime(buffer, sizeof(buffer), format.c_str(), &fields);
    return std::string(buffer, length);
}

std::string TC_TimeUtil::formatTime(int64_t seconds, const std::string& format) {
    std::tm fields {};
    if (!toLocalTm(seconds, fields)) return std::string();
    return formatTm(fields, format);
}

std::string TC_TimeUtil::nowToString(const std::string& format) {
    return formatTime(floorDiv(platform::wallClockMicroseconds(), kMicrosecondsPerSecond), format);
}

int TC_TimeUtil::parseTm(const std::string& text, const std::string& format, std::tm& fields) {
    return sdkzif::strptime(text.c_str(), format.c_str(), &fields) != nullptr ? 0 : -1;
}

int64_t TC_TimeUtil::parseTime(const std::string& text, const std::string& format) {
    std::tm fields {};
    if (parseTm(text, format, fields) != 0) return 0;
    // Example: with offset 3600, "1970-01-01 01:00:00" gives 3600 as UTC fields, minus 3600, which
    // is 0.
    return platform::secondsOfUtcFields(fields) - zoneOffsetSeconds();
}

}  // namespace sdkzif
