#pragma once
// Conversions between seconds since 1970 and calendar fields, in UTC and in the machine's
// zone (stands in for the C runtime's gmtime, localtime, _mkgmtime and the zone lookup).
#include <cstdint>
#include <ctime>

namespace sdkzif {
namespace platform {

// The UTC calendar fields of `seconds` (gmtime_r). False, with `fields` unspecified, when the
// year does not fit the fields.
bool utcFieldsOf(int64_t seconds, std::tm& fields);

// The local calendar fields of `seconds` by the machine's zone rules (localtime_r). False, with
// `fields` unspecified, when the year does not fit the fields.
bool localFieldsOf(int64_t seconds, std::tm& fields);

// Seconds since 1970 of `fields` read as UTC, without zone or daylight saving (timegm).
// Out-of-range fields are carried over as timegm does (the 32nd of January is the 1st of February).
int64_t secondsOfUtcFields(const std::tm& fields);

// Local time minus UTC, in seconds, in force at the moment `seconds` (0 when the moment cannot
// be converted).
int64_t zoneOffsetAt(int64_t seconds);

}  // namespace platform
}  // namespace sdkzif
