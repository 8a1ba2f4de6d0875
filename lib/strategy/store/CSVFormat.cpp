/*
 * Parses comma-separated tick lines into algo::Quote records. A ColumnCursor owns a copy of one
 * line and hands out its columns in order, writing a zero byte over each separator so that atof
 * and strtoll stop at the column's end. The read helpers are called in the fixed column order, and
 * deserialize chains them and checks that the level counts agree. loadString cuts a text into
 * lines and feeds each one to deserialize. Time columns go through parseTimeStamp, which splits at
 * the last hyphen and combines seconds and milliseconds without overflowing.
 */
#include "strategy/store/CSVFormat.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "util/Int32Narrowing.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"
#include "util/TC_Util.h"

namespace ryn {

namespace {

using sdkzif::TC_Util;

const char* const kMissingColumn = "parse quote token error";

// One column of a line: its bytes, terminated by a zero byte where the separator was, so that
// the C number readers stop at the column's end.
struct Column {
    const char* data;
    std::size_t size;

    std::string text() const { return std::string(data, size); }
};

// Walks the columns of one line; empty pieces between separators are skipped.
class ColumnCursor {
public:
    // The line is copied because next() overwrites separators in place; leading commas are skipped
    // at once, so a line of only commas has no columns.
    explicit ColumnCursor(const std::string& line) : text_(line) { skipSeparators(); }

    bool hasNext() const { return position_ < text_.size(); }

    Column next() {
        if (!hasNext()) throw std::logic_error(kMissingColumn);
        std::size_t end = text_.find(',', position_);
        if (end == std::string::npos) end = text_.size();
        const Column column{text_.data() + position_, end - position_};
        position_ = end;
        // The last column has no separator after it: its end is the string's end, where
        // std::string already keeps a terminating zero, so nothing is written there.
        if (end < text_.size()) {
            text_[end] = '\0';
            ++position_;
        }
        skipSeparators();
        return column;
    }

    // A line cannot hold more columns than half its remaining bytes (rounded up): a count beyond
    // that is refused before anything is allocated for it.
    void requireColumns(uint64_t count) const {
        const uint64_t remaining = text_.size() - position_;
        // Example: 7 bytes left, such as "1,2,3,4", hold at most (7+1)/2 = 4 columns, so a count
        // of 5 is refused.
        if (count > (remaining + 1) / 2) throw std::logic_error(kMissingColumn);
    }

private:
    void skipSeparators() {
        while (position_ < text_.size() && text_[position_] == ',') ++position_;
    }

    std::string text_;
    std::size_t position_ = 0;
};

// Text that is not a number reads as 0.0 without any error; atof stops at the zero byte the cursor
// wrote.
double readDouble(ColumnCursor& cursor) { return std::atof(cursor.next().data); }

int64_t readTime(ColumnCursor& cursor) { return CSVFormat::parseTimeStamp(cursor.next().text()); }

// A decimal integer read as a 32-bit signed value; beyond it, held at its limits.
int32_t readInt32(ColumnCursor& cursor) {
    // Example: "3000000000" parses as a 64-bit value and is then held at 2147483647.
    return sdkzif::clampedToInt32(std::strtoll(cursor.next().data, nullptr, 10));
}

void readPrices(ColumnCursor& cursor, algo::Quote& quote) {
    cursor.next();  // the leading column carries nothing the quote keeps
    quote.symbol = cursor.next().text();
    quote.bid = readDouble(cursor);
    quote.ask = readDouble(cursor);
    quote.bidVol = readDouble(cursor);
    quote.askVol = readDouble(cursor);
    quote.last = readDouble(cursor);
    quote.lastVolume = readDouble(cursor);
    quote.lastTurnover = readDouble(cursor);
    quote.totalVolume = readDouble(cursor);
    quote.totalTurnover = readDouble(cursor);
    quote.high = readDouble(cursor);
    quote.low = readDouble(cursor);
    quote.open = readDouble(cursor);
    quote.close = readDouble(cursor);
}

void readTimesAndLimits(ColumnCursor& cursor, algo::Quote& quote) {
    quote.timeStamp = readTime(cursor);
    quote.timeSent = readTime(cursor);
    quote.tradeDate = TC_Util::toInt(cursor.next().text());
    quote.timeExch = readTime(cursor);
    // Any nonzero integer marks the quote stale; text that is not a number reads as 0, so it is
    // not stale.
    quote.stale = std::strtoll(cursor.next().data, nullptr, 10) != 0;
    quote.ceil = readDouble(cursor);
    quote.floor = readDouble(cursor);
    quote.position = readDouble(cursor);
}

void readLevels(ColumnCursor& cursor, uint32_t count, std::vector<algo::QtyPrice>& levels) {
    // The check comes before resize, so a huge count from a damaged line throws instead of
    // allocating; each level is then read as quantity, then price.
    cursor.requireColumns(2 * static_cast<uint64_t>(count));
    levels.resize(count);
    for (algo::QtyPrice& level : levels) {
        level.quantity = readDouble(cursor);
        level.price = readDouble(cursor);
    }
}

// The optional tail: each column is read only when one follows.
void readTail(ColumnCursor& cursor, algo::Quote& quote) {
    if (!cursor.hasNext()) return;
    quote.sequenceNo = TC_Util::toInt64(cursor.next().text());
    if (!cursor.hasNext()) return;
    quote.preClose = readDouble(cursor);
    if (!cursor.hasNext()) return;
    quote.preSettle = readDouble(cursor);
    if (!cursor.hasNext()) return;
    quote.settle = readDouble(cursor);
    if (!cursor.hasNext()) return;
    quote.timeSpan = readInt32(cursor);
}

// Computes seconds times 1000 plus millis; if either step overflows, the int64 limit on the side
// of that step's sign is returned, so seconds beyond about 9.2e15 saturate.
int64_t saturatingMillis(int64_t seconds, int64_t millis) {
    int64_t product = 0;
    if (__builtin_mul_overflow(seconds, int64_t{1000}, &product)) {
        return seconds < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    int64_t sum = 0;
    if (__builtin_add_overflow(product, millis, &sum)) {
        return millis < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return sum;
}

}  // namespace

bool CSVFormat::deserialize(const std::string& line, algo::Quote& quote) {
    try {
        ColumnCursor cursor(line);
        readPrices(cursor, quote);
        readTimesAndLimits(cursor, quote);
        // Example: a bid count of 2 needs four more columns (q1, p1, q2, p2) before the ask count.
        const uint32_t bidSize = TC_Util::toUInt(cursor.next().text());
        readLevels(cursor, bidSize, quote.bids);
        const uint32_t askSize = TC_Util::toUInt(cursor.next().text());
        // The counts are compared before any ask column is read, so a mismatched line never reads
        // its asks.
        if (askSize != bidSize) {
            KLOG_ERROR("deserialize3 error ! uiAskSize=" << askSize << "|uiBidSize=" << bidSize);
            quote.resetDefault();
            return false;
        }
        readLevels(cursor, askSize, quote.asks);
        readTail(cursor, quote);
        return true;
    } catch (const std::exception& error) {
        KLOG_ERROR(error.what() << ", data:" << line);
        return false;
    }
}

bool CSVFormat::loadString(const std::string& text, std::vector<algo::Quote>& quotes) {
    try {
        std::size_t lineStart = 0;
        // A trailing '\n' ends the loop, because lineStart then equals the size, so no empty last
        // line is parsed; an empty line in the middle is passed on and rejected as missing
        // columns.
        while (lineStart < text.size()) {
            std::size_t lineEnd = text.find('\n', lineStart);
            if (lineEnd == std::string::npos) lineEnd = text.size();
            // A fresh quote is made for each line, as deserialize expects, so values from a
            // rejected line never carry into the next.
            algo::Quote quote;
            if (deserialize(text.substr(lineStart, lineEnd - lineStart), quote)) {
                quotes.push_back(std::move(quote));
            } else {
                KLOG_ERROR("deserialize file failed, please delete tick cache file, and try again!");
            }
            lineStart = lineEnd + 1;
        }
        return true;
    } catch (const std::exception& error) {
        KLOG_ERROR("exception:" << error.what());
    } catch (...) {
        KLOG_ERROR("unknown exception.");
    }
    return false;
}

int CSVFormat::splitTimeStamp(const std::string& text, std::string& dateTime, std::string& millis) {
    // The cut is at the last hyphen so that the date-time part keeps its own:
    // "yyyymmdd-HHMMSS-mmm" splits into "yyyymmdd-HHMMSS" and "mmm".
    const std::size_t hyphen = text.rfind('-');
    if (hyphen == std::string::npos) return -1;
    dateTime = text.substr(0, hyphen);
    millis = text.substr(hyphen + 1);
    return 0;
}

int64_t CSVFormat::parseTimeStamp(const std::string& text) {
    static const std::string kDateTimeFormat = "%Y%m%d-%H%M%S";
    std::string dateTime;
    std::string millis;
    if (splitTimeStamp(text, dateTime, millis) != 0) return -1;
    return saturatingMillis(sdkzif::TC_TimeUtil::parseTime(dateTime, kDateTimeFormat), TC_Util::toInt64(millis));
}

}  // namespace ryn
