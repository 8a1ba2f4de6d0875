#pragma once
// The framework's own strptime: reads a text by a format of conversion specifications into a
// C broken-down time, the same on every platform (English names, no locale).
#include <ctime>

namespace sdkzif {

// Reads `input` according to `format` into `fields`.
// Returns the position in `input` just after the last character consumed, or nullptr when the
// input does not match. Only the fields that the format determines are written, plus the weekday
// and the day of the year derived from a date; other fields keep what the caller put there.
// Input left over after the format is exhausted is not examined.
//
// Conversions: %% %a %A %b %B %h %C %d %e %D(=%y/%m/%d) %x(=%y/%m/%d) %E? %F(=%Y-%m-%d) %G %g
// %H %k %I %j %m %M %n %t %O? %p %r %c(=%I:%M:%S %p) %R %s(UTC) %S %T %X %u %U %V %W %w %y %Y %Z.
const char* strptime(const char* input, const char* format, std::tm* fields);

}  // namespace sdkzif
