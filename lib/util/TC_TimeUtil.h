#pragma once
// Time helpers: the current time from the system clock, local-time conversion with a zone offset
// fixed at first use, strftime formatting, and parsing through the framework's strptime.
// All times are seconds or milliseconds since 1970-01-01 00:00:00 UTC unless a name says local.
#include <cstdint>
#include <ctime>
#include <string>

namespace sdkzif {

// A moment as whole seconds since 1970 and the microseconds within that second (0 to 999999).
struct TC_TimeOfDay {
    int64_t seconds = 0;
    int32_t microseconds = 0;

    // Splits a microsecond count; microseconds stay within 0..999999 for moments before 1970 too.
    static TC_TimeOfDay fromMicroseconds(int64_t microsecondsSince1970);
};

class TC_TimeUtil {
public:
    // Fills `now` from the system clock; always returns 0.
    static int getTimeOfDay(TC_TimeOfDay& now);

    // The current time in milliseconds from the system clock.
    static int64_t nowMs();

    // Local time minus UTC in seconds, worked out once per process at the first call and kept:
    // later zone or daylight-saving changes are not followed, so every conversion agrees.
    static int64_t zoneOffsetSeconds();

    // The local calendar fields of `seconds` (the UTC fields of seconds + zone offset).
    // False, with `fields` zeroed, when the moment cannot be represented.
    static bool toLocalTm(int64_t seconds, std::tm& fields);

    // strftime of `fields` into a 255-byte buffer; empty when the text does not fit (or is empty).
    static std::string formatTm(const std::tm& fields, const std::string& format);

    // `seconds` as local time formatted with `format`; empty when the moment cannot be represented.
    static std::string formatTime(int64_t seconds, const std::string& format);

    // The current second as local time formatted with `format`.
    static std::string nowToString(const std::string& format);

    // Parses `text` by `format` into `fields` (fields the format does not set keep their values).
    // 0 when the text matches, -1 otherwise.
    static int parseTm(const std::string& text, const std::string& format, std::tm& fields);

    // Seconds since 1970 of `text` read by `format` as local time (from zeroed fields, so the
    // format should set year, month, day, hour, minute and second); 0 when the text does not match.
    static int64_t parseTime(const std::string& text, const std::string& format);
};

}  // namespace sdkzif
