/*
 * Does its date arithmetic by round trips through text: a date becomes a yyyymmdd string,
 * TC_TimeUtil parses or formats it, and TC_Util reads the number back. Calendar steps go through
 * local-midnight seconds, so adding days, the end of a month and the next time of day all rest on
 * shiftDateStr and localMidnightSeconds. Millisecond times become the fixed stamp text first, and
 * the date and time texts are cut from its fields. The period number of a date feeds isSamePeriod,
 * which drives the grouping in pickDatesByPeriod.
 */
#include "common/DateUtil.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>

#include "common/DateFormat.h"
#include "common/TimeUnits.h"
#include "util/FloorDivision.h"
#include "util/TC_TimeUtil.h"
#include "util/TC_Util.h"

namespace ryn {
namespace {

using sdkzif::TC_TimeUtil;
using sdkzif::TC_Util;

// Appended to a yyyymmdd text so that it fills the 14-digit formats below and parses as local
// midnight.
const std::string kMidnightSuffix = "000000";
const std::string kDateTimeFormat = "%Y%m%d%H%M%S";
const std::string kDashedDateTimeFormat = "%Y-%m-%d%H%M%S";
// The trailing separator lets msToStamp append the millis directly, giving "20240102-093000-123".
const std::string kStampSecondsFormat = "%Y%m%d-%H%M%S-";
const std::string kStampSeparator = "-";
const std::string kNoDateText = "00000000";

// The most trading days that a match-period index may name in one period.
const std::map<std::string, int32_t> kMatchIndexLimits = {
    {"W", 5}, {"M", 25}, {"Q", 75}, {"S", 150}, {"Y", 256}};

// The last day of each quarter as MMDD.
const int32_t kQuarterEnds[4] = {331, 630, 930, 1231};

// Characters 5 and 6 of a date text (the month); raises std::out_of_range below four characters.
std::string monthDigits(const std::string& date) { return date.substr(4, 2); }

// 1..12 when characters 5 and 6 are exactly one of "01" to "12", else 0.
int32_t monthNumber(const std::string& date) {
    // A five-character text yields a single character here, which the size check turns into 0.
    const std::string digits = monthDigits(date);
    if (digits.size() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
        !std::isdigit(static_cast<unsigned char>(digits[1]))) {
        return 0;
    }
    // For "20240915" the digits '0' and '9' give 9.
    const int32_t month = (digits[0] - '0') * 10 + (digits[1] - '0');
    return month >= 1 && month <= 12 ? month : 0;
}

// The weekday and day of the year filled in by the parser (zeroed fields when it fails).
std::tm parseDateFields(const std::string& date) {
    std::tm fields {};
    TC_TimeUtil::parseTm(date, DATE_FORMAT_DAY, fields);
    return fields;
}

int64_t localMidnightSeconds(const std::string& date) {
    return TC_TimeUtil::parseTime(date + kMidnightSuffix, kDateTimeFormat);
}

}  // namespace

int32_t DateUtil::getYear(const std::string& date) { return TC_Util::toInt(date.substr(0, 4)); }

int32_t DateUtil::getMonth(const std::string& date) { return TC_Util::toInt(monthDigits(date)); }

int32_t DateUtil::getQuarter(const std::string& date) {
    const int32_t month = monthNumber(date);
    // Rounds the third up: month 4 gives 6 / 3 = 2, and month 12 gives 14 / 3 = 4.
    return month == 0 ? 0 : (month + 2) / 3;
}

int32_t DateUtil::getHalfYear(const std::string& date) {
    const int32_t month = monthNumber(date);
    if (month == 0) return 0;
    return month <= 6 ? 1 : 2;
}

int32_t DateUtil::getWeekOfYear(const std::string& date) {
    // Formats the parsed fields back with %W and reads the two digits as a number.
    return TC_Util::toInt(TC_TimeUtil::formatTm(parseDateFields(date), "%W"));
}

int32_t DateUtil::getWeekday(const std::string& date) { return parseDateFields(date).tm_wday; }

int32_t DateUtil::getPeriodIndex(const std::string& date, const std::string& period) {
    if (period == "W") return getWeekOfYear(date);
    if (period == "M") return getMonth(date);
    if (period == "Q") return getQuarter(date);
    if (period == "S") return getHalfYear(date);
    if (period == "Y") return getYear(date);
    return 0;
}

bool DateUtil::isSamePeriod(int32_t lhs, int32_t rhs, const std::string& period) {
    if (lhs == 0 || rhs == 0) return false;
    if (period != "W" && period != "M" && period != "Q" && period != "S" && period != "Y") return false;
    // Only the period numbers are compared, so for W, M, Q and S dates of different years can
    // match: 20230315 and 20240320 are both month 3.
    return getPeriodIndex(std::to_string(lhs), period) == getPeriodIndex(std::to_string(rhs), period);
}

int32_t DateUtil::getPeriodEndDate(int32_t date, char period) {
    const int32_t year = date / 10000;
    const int32_t month = (date % 10000) / 100;
    const bool realMonth = month >= 1 && month <= 12;
    switch (period) {
        case 'D': return date;
        case 'W': {
            std::tm fields {};
            if (TC_TimeUtil::parseTm(std::to_string(date), DATE_FORMAT_DAY, fields) != 0) return -1;
            // Saturday is weekday 6, so a Wednesday (3) moves forward three days.
            return fields.tm_wday == 6 ? date : addDays(date, 6 - fields.tm_wday);
        }
        case 'M': {
            if (!realMonth) return -1;
            // 64-bit: the first of the month after December of the largest int32 year overflows.
            const int64_t firstOfNextMonth = month == 12 ? (int64_t {year} + 1) * 10000 + 101
                                                         : int64_t {year} * 10000 + (month + 1) * 100 + 1;
            if (firstOfNextMonth > INT32_MAX) return -1;
            // Stepping back one day from the first of the next month covers month lengths and leap
            // years: 20240215 gives 20240301, then 20240229.
            return subtractDays(static_cast<int32_t>(firstOfNextMonth), 1);
        }
        // Month 5 picks index (5 - 1) / 3 = 1, so 20240515 gives 20240630.
        case 'Q': return realMonth ? year * 10000 + kQuarterEnds[(month - 1) / 3] : -1;
        // There is no month check here: any date up to June 30 of its year ends then, and later
        // ones end on December 31.
        case 'S': return date <= year * 10000 + 630 ? year * 10000 + 630 : year * 10000 + 1231;
        case 'Y': return year * 10000 + 1231;
        default: return -1;
    }
}

int32_t DateUtil::pickDatesByPeriod(const std::vector<int32_t>& dates, const MatchPeriod& matchPeriod,
                                    std::vector<int32_t>& out) {
    // Upper-casing lets "m" name the month as "M" does.
    const std::string period = TC_Util::upper(matchPeriod.first);
    const auto limit = kMatchIndexLimits.find(period);
    const int64_t index = matchPeriod.second;
    // The absolute index is how many dates a run needs; the 64-bit value keeps the negation of the
    // lowest int32 from overflowing.
    const int64_t count = index < 0 ? -index : index;
    // Validation comes before any output, so a rejected request leaves out unchanged.
    if (limit == kMatchIndexLimits.end() || index == 0 || count > limit->second) return -1;

    // Runs of consecutive dates in one period, then the index-th date of each long-enough run.
    std::vector<std::vector<int32_t>> groups;
    for (const int32_t date : dates) {
        // Non-positive dates are skipped without closing the current run.
        if (date <= 0) continue;
        // A run ends when a date leaves the period of the run's first date. With "M", 20240130,
        // 20240131, 20240201 and 20240202 form two runs.
        if (groups.empty() || !isSamePeriod(date, groups.back().front(), period)) groups.emplace_back();
        groups.back().push_back(date);
    }
    for (const std::vector<int32_t>& group : groups) {
        if (static_cast<int64_t>(group.size()) < count) continue;
        // For those runs, index 1 gives 20240130 and 20240201, index -1 gives 20240131 and
        // 20240202, and index 3 gives nothing.
        out.push_back(index > 0 ? group[count - 1] : group[group.size() - count]);
    }
    return 0;
}

int64_t DateUtil::dateStrToSec(const std::string& date) {
    const std::string& format = date.find('-') != std::string::npos ? kDashedDateTimeFormat : kDateTimeFormat;
    return TC_TimeUtil::parseTime(date + kMidnightSuffix, format);
}

int64_t DateUtil::dateStrToMs(const std::string& date) { return dateStrToSec(date) * kMsPerSecond; }

std::string DateUtil::msToStamp(int64_t ms) {
    // Floor division keeps the millisecond field within 000..999 for moments before 1970 too.
    const int64_t seconds = sdkzif::floorDiv(ms, kMsPerSecond);
    char millis[4] = {};
    // With ms = -1 the seconds are -1 and the millis -1 + 1000 = 999, the last millisecond of the
    // previous second.
    std::snprintf(millis, sizeof(millis), "%03d", static_cast<int>(ms - seconds * kMsPerSecond));
    return TC_TimeUtil::formatTime(seconds, kStampSecondsFormat) + millis;
}

bool DateUtil::splitStamp(int64_t ms, std::string& date, std::string& time, std::string& millis) {
    const std::vector<std::string> fields = TC_Util::split(msToStamp(ms), kStampSeparator, false);
    if (fields.size() != 3) return false;
    date = fields[0];
    time = fields[1];
    millis = fields[2];
    return true;
}

std::string DateUtil::msToDateStr(int64_t ms) {
    std::string date, time, millis;
    return splitStamp(ms, date, time, millis) ? date : kNoDateText;
}

std::string DateUtil::msToTimeStr(int64_t ms) {
    std::string date, time, millis;
    return splitStamp(ms, date, time, millis) ? time : kNoDateText;
}

int64_t DateUtil::stampToMs(const std::string& stamp) {
    const std::vector<std::string> fields = TC_Util::split(stamp, kStampSeparator, false);
    // Only a stamp shaped like "20240102-093000-123" passes.
    if (fields.size() != 3 || fields[0].size() != 8 || fields[1].size() != 6 || fields[2].size() != 3) {
        return 0;
    }
    // A date and time that do not parse give 0, as a malformed stamp does, not the bare millis.
    std::tm parsed {};
    const std::string dateTime = fields[0] + fields[1];
    if (TC_TimeUtil::parseTm(dateTime, kDateTimeFormat, parsed) != 0) return 0;
    // For that stamp, the local seconds of 2024-01-02 09:30:00 are multiplied by 1000 and 123 is
    // added.
    return TC_TimeUtil::parseTime(dateTime, kDateTimeFormat) * kMsPerSecond + TC_Util::toInt64(fields[2]);
}

int64_t DateUtil::secondsOfDay(int64_t ms) {
    const int64_t seconds = sdkzif::floorDiv(ms, kMsPerSecond);
    // The day text of the moment is parsed back to its midnight; at 09:30:00 local the difference
    // is 34200.
    return seconds - localMidnightSeconds(TC_TimeUtil::formatTime(seconds, DATE_FORMAT_DAY));
}

int64_t DateUtil::secondsOfDayNow() { return secondsOfDay(TC_TimeUtil::nowMs()); }

int64_t DateUtil::nextTimeOfDayMs(int64_t secondsAfterMidnight) {
    return nextTimeOfDayMs(secondsAfterMidnight, TC_TimeUtil::nowMs());
}

int64_t DateUtil::nextTimeOfDayMs(int64_t secondsAfterMidnight, int64_t nowMs) {
    const int64_t today = dateStrToMs(msToDateStr(nowMs));
    // The milliseconds of now are floored away. With a target of 34200 and now at 09:30:01
    // (34201), 34201 < 34201 is false, so today is kept; at 09:30:02 the result moves a day on.
    const int64_t later = secondsAfterMidnight + 1 < secondsOfDay(nowMs) ? kSecondsPerDay * kMsPerSecond : 0;
    return today + secondsAfterMidnight * kMsPerSecond + later;
}

std::string DateUtil::shiftDateStr(const std::string& date, int64_t days) {
    // Whole days of 86400 seconds are added to local midnight, which may be a negative count, and
    // the sum is formatted back to yyyymmdd.
    return TC_TimeUtil::formatTime(localMidnightSeconds(date) + days * kSecondsPerDay, DATE_FORMAT_DAY);
}

int32_t DateUtil::shiftDate(int32_t date, int64_t days) {
    return TC_Util::toInt(shiftDateStr(std::to_string(date), days));
}

std::string DateUtil::nextDateStr(const std::string& date) { return shiftDateStr(date, 1); }

std::string DateUtil::prevDateStr(const std::string& date) { return shiftDateStr(date, -1); }

int32_t DateUtil::nextDate(int32_t date) { return shiftDate(date, 1); }

int32_t DateUtil::prevDate(int32_t date) { return shiftDate(date, -1); }

int32_t DateUtil::addDays(int32_t date, int32_t days) {
    return days == 0 ? date : shiftDate(date, static_cast<int64_t>(days));
}

int32_t DateUtil::subtractDays(int32_t date, int32_t days) {
    // Widening before negating keeps a count of INT32_MIN from overflowing.
    return days == 0 ? date : shiftDate(date, -static_cast<int64_t>(days));
}

std::string DateUtil::secToDateStr(int64_t seconds) {
    std::tm fields {};
    TC_TimeUtil::toLocalTm(seconds, fields);
    // tm_year counts from 1900 and tm_mon from 0: 2024-01-02 gives 124 and 0, which become
    // 20240102.
    const int64_t date = (static_cast<int64_t>(fields.tm_year) + 1900) * 10000 +
                         (static_cast<int64_t>(fields.tm_mon) + 1) * 100 + fields.tm_mday;
    return std::to_string(date);
}

int64_t DateUtil::hmToSeconds(int64_t hours, int64_t minutes) { return (hours * 60 + minutes) * 60; }

}  // namespace ryn
