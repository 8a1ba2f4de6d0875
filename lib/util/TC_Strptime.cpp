/*
 * Reads text against a strptime-style format into a std::tm using English names and no locale.
 * strptime builds one TimeTextParser over the caller's tm. parse walks the format one element at a
 * time, and each step either consumes matching input or returns nullptr, which ends the run.
 * Conversions write tm fields directly and record what they saw in ParseFlags. Composite
 * conversions such as %T run a nested parser that shares the same tm but has fresh flags and its
 * own finish. Once the whole format has matched, finish applies the afternoon shift and the %C
 * century, and derives the weekday and day of year for a date.
 */
#include "util/TC_Strptime.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "util/AsciiDigit.h"
#include "util/FloorDivision.h"
#include "util/platform/LocalTime.h"

namespace sdkzif {
namespace {

// Indexed like tm_wday, with Sunday as 0. The full name comes first, so "Monday" is consumed whole
// instead of stopping after "Mon".
const char* const kWeekdayNames[7][2] = {
    {"Sunday", "Sun"},   {"Monday", "Mon"}, {"Tuesday", "Tue"},  {"Wednesday", "Wed"},
    {"Thursday", "Thu"}, {"Friday", "Fri"}, {"Saturday", "Sat"},
};

// Indexed like tm_mon, with January as 0.
const char* const kMonthNames[12][2] = {
    {"January", "Jan"}, {"February", "Feb"}, {"March", "Mar"},     {"April", "Apr"},
    {"May", "May"},     {"June", "Jun"},     {"July", "Jul"},      {"August", "Aug"},
    {"September", "Sep"}, {"October", "Oct"}, {"November", "Nov"}, {"December", "Dec"},
};

// Days of the year before the first of each month (index 12: the whole year), common and leap.
const int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

const int kYearsPerCentury = 100;
// tm_year counts years since this base.
const int kTmYearBase = 1900;

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1970-01-01 of a proleptic Gregorian date; `monthIndex` may lie outside 0..11 and is
// carried into the year, so fields the caller never set cannot index out of range.
int64_t daysSinceEpoch(int64_t year, int64_t monthIndex, int64_t day) {
    // Example: monthIndex 13 of 2023 becomes year 2024 with floorMod 1, that is February.
    year += floorDiv(monthIndex, 12);
    const int64_t month = floorMod(monthIndex, 12) + 1;
    // January and February count as months 11 and 12 of the previous year, so a leap day falls at
    // the end of the shifted year.
    year -= month <= 2 ? 1 : 0;
    // Gregorian days repeat exactly every 400 years (146097 days), so only the year within the era
    // needs counting.
    const int64_t era = floorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    // Day within the March-based year: March 1 gives (0 + 2) / 5 = 0, January 1 gives (1530 + 2) /
    // 5 = 306, the 306 days of March to December.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Trace for 2000-03-01: era 5, dayOfEra 0, 730485 - 719468 = 11017. The offset is what makes
    // 1970-01-01 come out as 0.
    return era * 146097 + dayOfEra - 719468;
}

// Only the space character; a tab before a number makes the number fail.
const char* skipBlanks(const char* input) {
    while (*input == ' ') ++input;
    return input;
}

// Any isspace character, zero or more of them; used for white space in the format and for %n and
// %t.
const char* skipWhiteSpace(const char* input) {
    while (std::isspace(static_cast<unsigned char>(*input))) ++input;
    return input;
}

// A number after optional blanks: at least one digit, more while `maxDigits` allows and while the
// value times ten stays within `upper` ("35" under an upper bound of 23 reads 3); then range-checked.
const char* readNumber(const char* input, int lower, int upper, int maxDigits, int& value) {
    input = skipBlanks(input);
    if (!isAsciiDigit(*input)) return nullptr;
    value = *input++ - '0';
    // Example: %Y on "20240101" reads 2, 20, 202, 2024 and stops at four digits, leaving "0101"
    // for %m and %d.
    for (int digits = 1; digits < maxDigits && isAsciiDigit(*input) && value * 10 <= upper; ++digits) {
        value = value * 10 + (*input++ - '0');
    }
    // The lower bound rejects, for example, "0" for %d (range 1..31).
    return (value < lower || value > upper) ? nullptr : input;
}

// readNumber into a field, which is written only when the number is valid.
const char* readField(const char* input, int lower, int upper, int maxDigits, int& field) {
    int value = 0;
    const char* after = readNumber(input, lower, upper, maxDigits, value);
    // A failed read leaves the caller's value untouched.
    if (after != nullptr) field = value;
    return after;
}

// One or more digits without blanks; nullptr when there is none or the value exceeds 64 bits.
const char* readDigitRun(const char* input, int64_t& value) {
    if (!isAsciiDigit(*input)) return nullptr;
    value = 0;
    for (; isAsciiDigit(*input); ++input) {
        const int digit = *input - '0';
        // Overflow test: value * 10 + digit stays within INT64_MAX exactly when value <=
        // (INT64_MAX - digit) / 10. Neither a sign nor leading blanks are accepted.
        if (value > (INT64_MAX - digit) / 10) return nullptr;
        value = value * 10 + digit;
    }
    return input;
}

// `name` as a prefix of the input in any letter case.
const char* matchName(const char* input, const char* name) {
    const size_t length = std::strlen(name);
    // The input's terminating '\0' differs from every letter of a name, so a short input fails
    // before anything past its end is read.
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(input[i])) !=
            std::tolower(static_cast<unsigned char>(name[i]))) {
            return nullptr;
        }
    }
    return input + length;
}

// The first entry of the table, full name before abbreviation, that prefixes the input.
template <int Count>
const char* readName(const char* input, const char* const (&names)[Count][2], int& index) {
    // On failure, index is left at Count; callers read it only after a match.
    for (index = 0; index < Count; ++index) {
        for (const char* name : names[index]) {
            const char* after = matchName(input, name);
            if (after != nullptr) return after;
        }
    }
    return nullptr;
}

// What one run has seen. century is -1 until %C reads 0..99. splitYear means the year came from
// %y, so %C replaces only its century. twelveHourClock means the last hour came from %I.
struct ParseFlags {
    bool twelveHourClock = false;
    bool afternoon = false;
    int century = -1;
    bool splitYear = false;
    bool dateRead = false;
    bool weekdayRead = false;
    bool monthRead = false;
    bool dayOfMonthRead = false;
    bool dayOfYearRead = false;
};

// One run over one format with its own flags; composite conversions run a nested parser.
class TimeTextParser {
public:
    explicit TimeTextParser(std::tm& fields) : fields_(fields) {}

    const char* parse(const char* input, const char* format) {
        // Stops at the first failure; finish runs only when the whole format matched.
        while (*format != '\0' && input != nullptr) {
            input = step(input, format);
        }
        if (input == nullptr) return nullptr;
        finish();
        return input;
    }

private:
    // Consumes one format element (white space, literal or conversion) and the input it matches.
    const char* step(const char* input, const char*& format) {
        const char current = *format++;
        // One white-space character in the format skips any amount of white space in the input,
        // including none.
        if (std::isspace(static_cast<unsigned char>(current))) return skipWhiteSpace(input);
        // A literal must match exactly, letter case included.
        if (current != '%') return *input == current ? input + 1 : nullptr;
        const char conversion = *format;
        // A '%' that ends the format is a mismatch.
        if (conversion == '\0') return nullptr;
        ++format;
        if (conversion == 'E' || conversion == 'O') return convertModified(input, format, conversion);
        return convert(input, conversion);
    }

    // %E and %O name the plain conversion that follows; only the listed ones are accepted.
    const char* convertModified(const char* input, const char*& format, char modifier) {
        // The modifier itself is dropped; an accepted conversion is read as its plain form.
        const char* accepted = modifier == 'E' ? "CXYcxy" : "deHImMSUVWwy";
        const char conversion = *format;
        if (conversion == '\0' || std::strchr(accepted, conversion) == nullptr) return nullptr;
        ++format;
        return convert(input, conversion);
    }

    const char* nested(const char* input, const char* format) {
        // Same tm, fresh flags: the inner run's finish applies its own afternoon shift and date
        // derivation, and its flags are not seen by the outer run.
        TimeTextParser inner(fields_);
        return inner.parse(input, format);
    }

    const char* convert(const char* input, char conversion) {
        switch (conversion) {
            case '%': return *input == '%' ? input + 1 : nullptr;
            case 'a': case 'A': return readWeekdayName(input);
            case 'b': case 'B': case 'h': return readMonthName(input);
            case 'C': return readCentury(input);
            case 'd': case 'e': return readDayOfMonth(input);
            case 'D': case 'x': return markDate(nested(input, "%y/%m/%d"));
            case 'F': return markDate(nested(input, "%Y-%m-%d"));
            // %G, %g, %U, %V and %W are read only to consume input; no field is written.
            case 'G': { int64_t ignored = 0; return readDigitRun(input, ignored); }
            case 'g': { int ignored = 0; return readNumber(input, 0, 99, 2, ignored); }
            case 'H': case 'k': return readHour24(input);
            case 'I': return readHour12(input);
            case 'j': return readDayOfYear(input);
            case 'm': return readMonth(input);
            case 'M': return readField(input, 0, 59, 2, fields_.tm_min);
            case 'n': case 't': return skipWhiteSpace(input);
            case 'p': return readDayHalf(input);
            case 'r': case 'c': return nested(input, "%I:%M:%S %p");
            case 'R': return nested(input, "%H:%M");
            // Unsigned digits only, so a moment before 1970 cannot be read.
            case 's': return readEpochSeconds(input);
            case 'S': return readField(input, 0, 61, 2, fields_.tm_sec);
            case 'T': case 'X': return nested(input, "%H:%M:%S");
            case 'u': return readWeekdayNumber(input, 1, 7);
            case 'U': case 'V': case 'W': { int ignored = 0; return readNumber(input, 0, 53, 2, ignored); }
            case 'w': return readWeekdayNumber(input, 0, 6);
            case 'y': return readTwoDigitYear(input);
            case 'Y': return readFullYear(input);
            // %Z consumes nothing.
            case 'Z': return input;
            default: return nullptr;
        }
    }

    const char* markDate(const char* after) {
        // A failure passes through as nullptr without setting the flag.
        if (after != nullptr) flags_.dateRead = true;
        return after;
    }

    const char* readWeekdayName(const char* input) {
        int weekday = 0;
        const char* after = readName(input, kWeekdayNames, weekday);
        if (after == nullptr) return nullptr;
        fields_.tm_wday = weekday;
        flags_.weekdayRead = true;
        return after;
    }

    const char* readMonthName(const char* input) {
        int month = 0;
        const char* after = readName(input, kMonthNames, month);
        if (after == nullptr) return nullptr;
        fields_.tm_mon = month;
        flags_.monthRead = true;
        return markDate(after);
    }

    const char* readCentury(const char* input) {
        int century = 0;
        const char* after = readNumber(input, 0, 99, 2, century);
        if (after == nullptr) return nullptr;
        flags_.century = century;
        return markDate(after);
    }

    const char* readDayOfMonth(const char* input) {
        const char* after = readField(input, 1, 31, 2, fields_.tm_mday);
        if (after == nullptr) return nullptr;
        flags_.dayOfMonthRead = true;
        return markDate(after);
    }

    const char* readHour24(const char* input) {
        const char* after = readField(input, 0, 23, 2, fields_.tm_hour);
        if (after != nullptr) flags_.twelveHourClock = false;
        return after;
    }

    const char* readHour12(const char* input) {
        int hour = 0;
        const char* after = readNumber(input, 1, 12, 2, hour);
        if (after == nullptr) return nullptr;
        // "12" becomes 0, so 12 AM is hour 0 and 12 PM becomes 12 in finish.
        fields_.tm_hour = hour % 12;
        flags_.twelveHourClock = true;
        return after;
    }

    const char* readDayOfYear(const char* input) {
        int day = 0;
        const char* after = readNumber(input, 1, 366, 3, day);
        if (after == nullptr) return nullptr;
        // tm_yday is 0-based, so day 1 is stored as 0.
        fields_.tm_yday = day - 1;
        flags_.dayOfYearRead = true;
        return after;
    }

    const char* readMonth(const char* input) {
        int month = 0;
        const char* after = readNumber(input, 1, 12, 2, month);
        if (after == nullptr) return nullptr;
        fields_.tm_mon = month - 1;
        flags_.monthRead = true;
        return markDate(after);
    }

    const char* readDayHalf(const char* input) {
        // Case-insensitive through matchName, so "pm" also matches.
        const char* after = matchName(input, "AM");
        if (after != nullptr) return after;
        after = matchName(input, "PM");
        if (after != nullptr) flags_.afternoon = true;
        return after;
    }

    const char* readEpochSeconds(const char* input) {
        int64_t seconds = 0;
        const char* after = readDigitRun(input, seconds);
        if (after == nullptr) return nullptr;
        std::tm moment {};
        if (!platform::utcFieldsOf(seconds, moment)) return nullptr;
        // Every field is replaced by the UTC breakdown, including fields that earlier conversions
        // wrote.
        fields_ = moment;
        return after;
    }

    const char* readWeekdayNumber(const char* input, int lower, int upper) {
        int weekday = 0;
        const char* after = readNumber(input, lower, upper, 1, weekday);
        if (after == nullptr) return nullptr;
        // %u numbers Sunday as 7; modulo 7 maps it to tm_wday 0.
        fields_.tm_wday = weekday % 7;
        flags_.weekdayRead = true;
        return after;
    }

    const char* readTwoDigitYear(const char* input) {
        int year = 0;
        const char* after = readNumber(input, 0, 99, 2, year);
        if (after == nullptr) return nullptr;
        fields_.tm_year = year >= 69 ? year : year + kYearsPerCentury;  // 1969..1999, 2000..2068
        flags_.splitYear = true;
        return markDate(after);
    }

    const char* readFullYear(const char* input) {
        int year = 0;
        const char* after = readNumber(input, 0, 9999, 4, year);
        if (after == nullptr) return nullptr;
        // Example: 2024 is stored as 124.
        fields_.tm_year = year - kTmYearBase;
        flags_.splitYear = false;
        return markDate(after);
    }

    // Widened to 64 bits before adding the base, so the sum cannot overflow int.
    int64_t fullYear() const { return static_cast<int64_t>(fields_.tm_year) + kTmYearBase; }

    // Applies what only the whole format tells: afternoon hours, the century, derived date fields.
    void finish() {
        // Example: %I 1 with PM gives hour 1 + 12 = 13.
        if (flags_.twelveHourClock && flags_.afternoon) fields_.tm_hour += 12;
        // Runs after every conversion, so %C takes effect whether it comes before or after %y.
        if (flags_.century >= 0) applyCentury();
        // Without a date conversion, tm_wday and tm_yday keep what the caller or %a/%j put there.
        if (!flags_.dateRead) return;
        if (!flags_.weekdayRead) {
            // When a weekday was read, this whole block is skipped, including turning a %j day
            // into a month and day.
            if (flags_.dayOfYearRead && !(flags_.monthRead && flags_.dayOfMonthRead)) {
                deriveMonthAndDayFromDayOfYear();
            }
            // Trace for 2000-03-01: days 11017, (11017 + 4) mod 7 = 3, Wednesday.
            const int64_t days = daysSinceEpoch(fullYear(), fields_.tm_mon, fields_.tm_mday);
            fields_.tm_wday = static_cast<int>(floorMod(days + 4, 7));  // 1970-01-01 was a Thursday
        }
        if (!flags_.dayOfYearRead) {
            const int64_t year = fullYear();
            // Difference from January 1 of the same year: for 2000-03-01, 11017 - 10957 = 60.
            fields_.tm_yday = static_cast<int>(daysSinceEpoch(year, fields_.tm_mon, fields_.tm_mday) -
                                               daysSinceEpoch(year, 0, 1));
        }
    }

    void applyCentury() {
        // Example: %C 20 with %y 24 (tm_year 124) gives 2000 + 24. Without %y, the year becomes
        // exactly century * 100.
        int64_t year = static_cast<int64_t>(flags_.century) * kYearsPerCentury;
        if (flags_.splitYear) year += floorMod(fullYear(), kYearsPerCentury);
        fields_.tm_year = static_cast<int>(year - kTmYearBase);
    }

    void deriveMonthAndDayFromDayOfYear() {
        const int* daysBefore = kDaysBeforeMonth[isLeapYear(fullYear()) ? 1 : 0];
        int month = 0;
        while (month < 11 && daysBefore[month + 1] <= fields_.tm_yday) ++month;
        if (!flags_.monthRead) fields_.tm_mon = month;
        // Uses tm_mon as it now stands, which may be a month the format read. For the example
        // above, 59 - 31 + 1 = 29, that is February 29.
        if (!flags_.dayOfMonthRead) fields_.tm_mday = fields_.tm_yday - daysBefore[fields_.tm_mon] + 1;
    }

    // The caller's tm, which nested parsers write as well.
    std::tm& fields_;
    ParseFlags flags_;
};

}  // namespace

const char* strptime(const char* input, const char* format, std::tm* fields) {
    // fields is dereferenced, so it must point to a tm.
    TimeTextParser parser(*fields);
    return parser.parse(input, format);
}

}  // namespace sdkzif
