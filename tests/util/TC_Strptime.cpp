// The framework's strptime: the documented conversions, the derived weekday and day of the year,
// and agreement with glibc's strptime wherever the two define the same behaviour.
#include "util/TC_Strptime.h"

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

const int kUntouched = -99;  // a time field value the parser must leave alone

// Caller fields before each call: a valid date (2000-06-10, from which a parsed date may take
// the fields its format lacks) and marked time and derived fields.
const int kCallerYear = 2000, kCallerMonth = 6, kCallerDay = 10;

// Gives every case the same starting tm. Fields the format does not set must come back as these
// values, and the date seeds the weekday and day-of-year derivation.
std::tm callerFields() {
    std::tm fields {};
    fields.tm_year = kCallerYear - 1900;
    fields.tm_mon = kCallerMonth - 1;
    fields.tm_mday = kCallerDay;
    fields.tm_hour = fields.tm_min = fields.tm_sec = kUntouched;
    fields.tm_wday = fields.tm_yday = kUntouched;
    return fields;
}

// Expected fields in calendar terms: full year, month 1-12, day, hour, minute, second, weekday,
// day of the year from 0.
struct Fields {
    // Months count from 1 and years are full here, unlike std::tm, so the table can be read as a
    // calendar. expectFields does the conversion.
    int year, month, day, hour, minute, second, weekday, dayOfYear;
};

struct Case {
    const char* input;
    const char* format;
    int consumed;  // characters consumed, or -1 when the call fails
    Fields expected;
};

// Short aliases keep each table row on one line. U marks a field that must be left untouched, and
// Y0/M0/D0 mark date fields kept from callerFields.
const int U = kUntouched, Y0 = kCallerYear, M0 = kCallerMonth, D0 = kCallerDay;

// Adds back the tm offsets (1900 for years, 1 for months) before comparing, and tags each failure
// with the input and format.
void expectFields(const Fields& expected, const std::tm& actual, const std::string& label) {
    EXPECT_EQ(expected.year, actual.tm_year + 1900) << label;
    EXPECT_EQ(expected.month, actual.tm_mon + 1) << label;
    EXPECT_EQ(expected.day, actual.tm_mday) << label;
    EXPECT_EQ(expected.hour, actual.tm_hour) << label;
    EXPECT_EQ(expected.minute, actual.tm_min) << label;
    EXPECT_EQ(expected.second, actual.tm_sec) << label;
    EXPECT_EQ(expected.weekday, actual.tm_wday) << label;
    EXPECT_EQ(expected.dayOfYear, actual.tm_yday) << label;
}

// Row example: "2024013" by %Y%m%d reads year 2024 and month 01, then the day takes the lone 3.
// That gives Jan 3 2024, derived as weekday 3 (Wednesday) and day of the year 2, with 7 characters
// consumed. In the "2019" by %y%C row, the century read after the year still combines with it to
// give 1920. In the "35" by %H row, reading stops after the 3 because 3 * 10 already exceeds 23.
TEST(TC_Strptime, Conversions) {
    const std::vector<Case> cases = {
        {"20240131093000", "%Y%m%d%H%M%S", 14, {2024, 1, 31, 9, 30, 0, 3, 30}},
        {"202401", "%Y%m%d", -1, {}},
        {"2024013", "%Y%m%d", 7, {2024, 1, 3, U, U, U, 3, 2}},
        {"202401319", "%Y%m%d", 8, {2024, 1, 31, U, U, U, 3, 30}},
        {"20240230", "%Y%m%d", 8, {2024, 2, 30, U, U, U, 5, 60}},  // only 1..31 is checked
        {"99/12/31", "%D", 8, {1999, 12, 31, U, U, U, 5, 364}},
        {"68/01/01", "%D", 8, {2068, 1, 1, U, U, U, 0, 0}},
        {"68/01/01", "%x", 8, {2068, 1, 1, U, U, U, 0, 0}},
        {" 7:05 pm", "%n%I:%M %p", 8, {Y0, M0, D0, 19, 5, U, U, U}},
        {"12:00 AM", "%I:%M %p", 8, {Y0, M0, D0, 0, 0, U, U, U}},
        {"12:00 PM", "%I:%M %p", 8, {Y0, M0, D0, 12, 0, U, U, U}},
        {"mon", "%a", 3, {Y0, M0, D0, U, U, U, 1, U}},
        {"MONDAY", "%a", 6, {Y0, M0, D0, U, U, U, 1, U}},
        {"Mayo", "%b", 3, {Y0, 5, D0, U, U, U, 3, 130}},  // month is a date field: derived
        {"2024-366", "%Y-%j", 8, {2024, 12, 31, U, U, U, 2, 365}},
        {"2023-060", "%Y-%j", 8, {2023, 3, 1, U, U, U, 3, 59}},
        {"20240131", "%Y%m%d%", -1, {}},
        {"2024", "%C%y", 4, {2024, M0, D0, U, U, U, 1, 161}},
        {"19", "%C", 2, {1900, M0, D0, U, U, U, 0, 160}},
        {"2019", "%y%C", 4, {1920, M0, D0, U, U, U, 4, 161}},
        {"24", "%Ey", 2, {2024, M0, D0, U, U, U, 1, 161}},
        {"2024x", "%Y%Z", 4, {2024, M0, D0, U, U, U, 1, 161}},
        {"09", "%Od", 2, {Y0, M0, 9, U, U, U, 5, 160}},
        {"35", "%H", 1, {Y0, M0, D0, 3, U, U, U, U}},
        {"24", "%H", -1, {}},  // 2, then 2 * 10 <= 23 lets the 4 in: 24 is out of range
        {"09", "%OH", 2, {Y0, M0, D0, 9, U, U, U, U}},
        {"  7", "%k", 3, {Y0, M0, D0, 7, U, U, U, U}},
        {"0", "%d", -1, {}},
        {"13", "%m", -1, {}},
        {"\t7", "%H", -1, {}},  // only blanks are skipped before a number
        {"7", "%u", 1, {Y0, M0, D0, U, U, U, 0, U}},
        {"6", "%w", 1, {Y0, M0, D0, U, U, U, 6, U}},
        {"Sat 2024-03-02", "%a %F", 14, {2024, 3, 2, U, U, U, 6, 61}},
        {"Sun 2024-03-02", "%a %Y-%m-%d", 14, {2024, 3, 2, U, U, U, 0, 61}},  // a read weekday is kept
        {"100", "%j", 3, {Y0, M0, D0, U, U, U, U, 99}},  // no date field: nothing derived
        {"07:08:09 PM", "%r", 11, {Y0, M0, D0, 19, 8, 9, U, U}},
        {"07:08:09 am", "%c", 11, {Y0, M0, D0, 7, 8, 9, U, U}},
        {"23:59", "%R", 5, {Y0, M0, D0, 23, 59, U, U, U}},
        {"23:59:61", "%T", 8, {Y0, M0, D0, 23, 59, 61, U, U}},
        {"10%", "%H%%", 3, {Y0, M0, D0, 10, U, U, U, U}},
        {"2024 53 1 1", "%G %U %V %W", 11, {Y0, M0, D0, U, U, U, U, U}},
        {"09", "%EH", -1, {}},
        {"09", "%Q", -1, {}},
        {"2024/01", "%Y-%m", -1, {}},
        {"a \t b", "a b", 5, {Y0, M0, D0, U, U, U, U, U}},
        {"ab", "a  b", 2, {Y0, M0, D0, U, U, U, U, U}},
        {"aB", "ab", -1, {}},
        {"86400", "%s", 5, {1970, 1, 2, 0, 0, 0, 5, 1}},
        {"99999999999999999999", "%s", -1, {}},
    };
    // Each row runs against a fresh copy of the caller fields, so no case sees values written by
    // an earlier one.
    for (const Case& testCase : cases) {
        const std::string label = std::string("'") + testCase.input + "' by '" + testCase.format + "'";
        std::tm fields = callerFields();
        const char* end = sdkzif::strptime(testCase.input, testCase.format, &fields);
        // For a failing row only the null result is checked. The fields may hold partial writes,
        // which the next test covers.
        if (testCase.consumed < 0) {
            EXPECT_EQ(nullptr, end) << label;
            continue;
        }
        ASSERT_NE(nullptr, end) << label;
        // The consumed count is the distance from the input start to the returned pointer.
        // Example: "35" by %H stops after one digit, giving 1.
        EXPECT_EQ(testCase.consumed, end - testCase.input) << label;
        expectFields(testCase.expected, fields, label);
    }
}

TEST(TC_Strptime, FailureKeepsFieldsAlreadyWritten) {
    std::tm fields = callerFields();
    // The year 2024 is stored before month 13 is rejected. The call still returns null but does
    // not undo the year.
    EXPECT_EQ(nullptr, sdkzif::strptime("2024-13", "%Y-%m", &fields));
    EXPECT_EQ(124, fields.tm_year);
    // tm_mon keeps the caller's value 5 (June), because the out-of-range month is never written.
    EXPECT_EQ(kCallerMonth - 1, fields.tm_mon);
}

// glibc's strptime shares these conversions with the framework's for the formats below (C locale,
// blanks only, no %D/%x/%c/%E/%Z/%s/%U: glibc reads those differently by design).
TEST(TC_Strptime, AgreesWithGlibc) {
    // Each pair is parsed by both implementations from the same starting fields. Failing inputs
    // such as "202401" and "13" by %m are in the list too, so agreement on rejection is checked as
    // well.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"20240131093000", "%Y%m%d%H%M%S"}, {"20240229235959", "%Y%m%d%H%M%S"},
        {"19991231000000", "%Y%m%d%H%M%S"}, {"2024013109300", "%Y%m%d%H%M%S"},
        {"2024133109", "%Y%m%d%H"},         {"20190102-093005", "%Y%m%d-%H%M%S"},
        {"2024013", "%Y%m%d"},              {"202401319", "%Y%m%d"},
        {"202401", "%Y%m%d"},               {"20240230", "%Y%m%d"},
        {"abcd", "%Y%m%d"},                 {"2024-2-5", "%Y-%m-%d"},
        {"2024- 2- 5", "%Y-%m-%d"},         {"2024-02-05", "%F"},
        {"23:59:60", "%T"},                 {"23:59", "%R"},
        {"11:59:59", "%X"},                 {"11:59:59 pm", "%r"},
        {"12:00 AM", "%I:%M %p"},           {"12:00 pm", "%I:%M %p"},
        {"7:05 PM", "%I:%M %p"},            {"13:00 PM", "%I:%M %p"},
        {" 7:05 pm", "%n%I:%M %p"},         {"Wed Jan 31 2024", "%a %b %d %Y"},
        {"wednesday JANUARY 31 2024", "%A %B %d %Y"}, {"Sunday, 03 March 2024", "%A, %d %B %Y"},
        {"Mayo", "%b"},                     {"Smarch", "%b"},
        {"69", "%y"},                       {"68", "%y"},
        {"99/12/31", "%y/%m/%d"},           {"2024", "%C%y"},
        {"19", "%C"},                       {"2024-366", "%Y-%j"},
        {"2023-060", "%Y-%j"},              {"100", "%j"},
        {"35", "%H"},                       {"0", "%d"},
        {"13", "%m"},                       {" 7", "%H"},
        {"7", "%u"},                        {"6", "%w"},
        {"%", "%%"},                        {"2024%", "%Y%%"},
        {" 5", "%e"},                       {"5", "%k"},
        {"09", "%OH"},                      {"9 ", "%OM "},
        {"2024 12", "%G %g"},               {"2024/01", "%Y-%m"},
        {"2024  \n01", "%Y %m"},            {"Sat 2024-03-02", "%a %Y-%m-%d"},
        {"20240131", "%Y%m%d%"},            {"62", "%S"},
    };
    for (const auto& testCase : cases) {
        const std::string label = std::string("'") + testCase.first + "' by '" + testCase.second + "'";
        // The starting fields are June 10 2000 with everything else zero. Date fields the format
        // lacks are then taken from identical values on both sides.
        std::tm ours {};
        ours.tm_mday = 10;
        ours.tm_mon = 5;
        ours.tm_year = 100;
        std::tm theirs = ours;
        const char* ourEnd = sdkzif::strptime(testCase.first, testCase.second, &ours);
        const char* theirEnd = ::strptime(testCase.first, testCase.second, &theirs);
        // A mismatch in failure ends this case at once, since the end pointers and fields that
        // follow would not be comparable.
        ASSERT_EQ(theirEnd == nullptr, ourEnd == nullptr) << label;
        if (ourEnd == nullptr) continue;
        // Both sides must stop at the same character, not just succeed.
        EXPECT_EQ(theirEnd - testCase.first, ourEnd - testCase.first) << label;
        EXPECT_EQ(theirs.tm_year, ours.tm_year) << label;
        EXPECT_EQ(theirs.tm_mon, ours.tm_mon) << label;
        EXPECT_EQ(theirs.tm_mday, ours.tm_mday) << label;
        EXPECT_EQ(theirs.tm_hour, ours.tm_hour) << label;
        EXPECT_EQ(theirs.tm_min, ours.tm_min) << label;
        EXPECT_EQ(theirs.tm_sec, ours.tm_sec) << label;
        // The derived weekday and day of the year are compared as well, not only the parsed
        // fields.
        EXPECT_EQ(theirs.tm_wday, ours.tm_wday) << label;
        EXPECT_EQ(theirs.tm_yday, ours.tm_yday) << label;
    }
}

}  // namespace
