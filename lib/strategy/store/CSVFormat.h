#pragma once
// The text form of cached ticks: one quote per line, columns separated by commas. The bar host
// produces the text; the K-bar cache turns it back into quotes when it stores a tick group.
//
// Columns: a leading column (ignored), symbol, bid, ask, bid volume, ask volume, last, last
// volume, last turnover, total volume, total turnover, high, low, open, close, time stamp, time
// sent, trade date, exchange time, stale flag, upper limit, lower limit, position; the bid level
// count N and N (quantity, price) pairs; the ask level count (equal to N) and its pairs; then
// optionally sequence number, previous close, previous settlement, settlement and time span.
// Empty columns are skipped (two commas count as one), so every later column shifts left.
// Times are "yyyymmdd-HHMMSS-mmm" in local time.
#include <cstdint>
#include <string>
#include <vector>

#include "records/algo/Quote.h"

namespace ryn {

class CSVFormat {
public:
    // Fills `quote` (a freshly made one) from one line; false, with an ERROR line, when a
    // column is missing or the ask count differs from the bid count (the quote's scalars are then
    // reset). Columns read before a failure keep their values.
    static bool deserialize(const std::string& line, algo::Quote& quote);

    // Appends the quote of every accepted line of `text` (lines end with '\n'); a rejected line
    // is logged and skipped. False only when an exception escapes the line loop.
    static bool loadString(const std::string& text, std::vector<algo::Quote>& quotes);

    // Milliseconds of a time text: the part before the last hyphen read as local
    // "%Y%m%d-%H%M%S" (0 seconds when it does not match), plus the part after it as milliseconds;
    // -1 when the text has no hyphen. Sums beyond 64 bits are held at the limits.
    static int64_t parseTimeStamp(const std::string& text);

    // Cuts the time text at its last hyphen: 0, or -1 (outputs untouched) without a hyphen.
    static int splitTimeStamp(const std::string& text, std::string& dateTime, std::string& millis);
};

}  // namespace ryn
