#pragma once
// Date arithmetic of the strategy kit: conversions between millisecond times, seconds, calendar
// dates and the fixed-width texts of logs, ids and caches; stepping dates by calendar days; the
// period of a date and its last date; and the pick of the n-th trading day of every period.
//
// Dates are int32 yyyymmdd or their 8-character text (some operations also take yyyy-mm-dd).
// Times are 64-bit seconds or milliseconds since 1970 UTC; calendar fields are local time by the
// zone offset that TC_TimeUtil fixes once per process. A stamp is "yyyymmdd-HHMMSS-mmm".
// Period letters: "W" week, "M" month, "Q" quarter, "S" half year, "Y" year ("D" day where noted).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ryn {

// Which trading days are match days: { period letter, index } (index 1 = first trading day of
// each period, -1 = last).
using MatchPeriod = std::pair<std::string, int32_t>;

class DateUtil {
public:
    // Parts of a date text. getMonth, getQuarter and getHalfYear read characters 5 and 6 and
    // raise std::out_of_range for a text shorter than four characters.
    static int32_t getYear(const std::string& date);
    static int32_t getMonth(const std::string& date);
    static int32_t getQuarter(const std::string& date);   // 1..4, or 0
    static int32_t getHalfYear(const std::string& date);  // 1..2, or 0
    // strftime's %W of a yyyymmdd text: weeks begin on Monday, days before the first Monday are 0.
    static int32_t getWeekOfYear(const std::string& date);
    static int32_t getWeekday(const std::string& date);  // 0 Sunday .. 6 Saturday

    // The number of the period holding the date (week, month, quarter, half year or year); 0 for
    // another letter. The year is not part of it for W, M, Q and S.
    static int32_t getPeriodIndex(const std::string& date, const std::string& period);
    // False when either date is 0 or the letter is not W, M, Q, S or Y.
    static bool isSamePeriod(int32_t lhs, int32_t rhs, const std::string& period);
    // The last date of the period holding `date` ('D' the date itself, 'W' the Saturday ending a
    // Sunday-to-Saturday week); -1 for an unknown letter, a date that does not parse ('W') or a
    // month outside 1..12 ('M', 'Q').
    static int32_t getPeriodEndDate(int32_t date, char period);
    // Appends to `out` the index-th date of every run of consecutive `dates` in one period; a run
    // with too few dates gives nothing. -1, `out` untouched, for an unknown letter, index 0 or an
    // index beyond the letter's limit (W 5, M 25, Q 75, S 150, Y 256); else 0.
    static int32_t pickDatesByPeriod(const std::vector<int32_t>& dates, const MatchPeriod& matchPeriod,
                                     std::vector<int32_t>& out);

    // Local midnight of a yyyymmdd or yyyy-mm-dd text; 0 when the text does not parse.
    static int64_t dateStrToMs(const std::string& date);
    static int64_t dateStrToSec(const std::string& date);

    static std::string msToStamp(int64_t ms);
    // The three fields of msToStamp(ms); false, outputs unchanged, when there are not three.
    static bool splitStamp(int64_t ms, std::string& date, std::string& time, std::string& millis);
    static std::string msToDateStr(int64_t ms);  // yyyymmdd, or "00000000"
    static std::string msToTimeStr(int64_t ms);  // HHMMSS, or "00000000"
    // The milliseconds of a stamp; 0 unless it has fields of 8, 6 and 3 characters that parse.
    static int64_t stampToMs(const std::string& stamp);

    // Seconds since the local midnight of the day holding `ms`.
    static int64_t secondsOfDay(int64_t ms);
    static int64_t secondsOfDayNow();
    // Milliseconds of the next moment at `secondsAfterMidnight`: today's, unless it passed more
    // than one second ago, then tomorrow's. "Now" is the system clock's, or the given moment.
    static int64_t nextTimeOfDayMs(int64_t secondsAfterMidnight);
    static int64_t nextTimeOfDayMs(int64_t secondsAfterMidnight, int64_t nowMs);

    // The following / preceding calendar date.
    static std::string nextDateStr(const std::string& date);
    static std::string prevDateStr(const std::string& date);
    static int32_t nextDate(int32_t date);
    static int32_t prevDate(int32_t date);
    // The date `days` calendar days later / earlier (a negative count goes the other way).
    static int32_t addDays(int32_t date, int32_t days);
    static int32_t subtractDays(int32_t date, int32_t days);

    static std::string secToDateStr(int64_t seconds);  // local yyyymmdd
    static int64_t hmToSeconds(int64_t hours, int64_t minutes);

private:
    static int32_t shiftDate(int32_t date, int64_t days);
    static std::string shiftDateStr(const std::string& date, int64_t days);
};

}  // namespace ryn
