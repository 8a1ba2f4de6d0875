// Tick text: the columns of a quote line, depth levels, the optional tail, rejected lines and
// their log lines, and the time texts. Runs with TZ=CST-8.
#include "strategy/store/CSVFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/ChinaTimeZone.h"

namespace {

using ryn::CSVFormat;

// 2020-01-02 09:30:00 in UTC+8, in milliseconds.
constexpr int64_t kHalfPastNine = 1577928600000;

// Columns 1 to 23 of a quote line.
std::vector<std::string> headColumns() {
    // Index 0 is the line tag and index 1 the symbol. Indexes 2 to 14 are prices, volumes and
    // turnovers. 15, 16 and 18 are the stamp, sent and exchange times, 17 is the trade date and 19
    // the stale flag. 20 to 22 are ceiling, floor and position. Callers append the bid count and
    // everything after it.
    return {"L1",     "A.CS",  "10.1", "10.2", "300", "400", "10.15", "5", "50.75", "100000", "1015000", "10.5",
            "9.9",    "10.0",  "10.05", "20200102-093000-500", "20200102-093000-600", "20200102",
            "20200102-093000-400", "0", "11.0", "9.0", "1234"};
}

// Puts a comma only between columns, so an empty column becomes a doubled comma, which the parser
// reads as one separator.
std::string joinColumns(const std::vector<std::string>& columns) {
    std::string line;
    for (const std::string& column : columns) line += (line.empty() ? "" : ",") + column;
    return line;
}

std::string lineWith(const std::vector<std::string>& tail) {
    std::vector<std::string> columns = headColumns();
    columns.insert(columns.end(), tail.begin(), tail.end());
    return joinColumns(columns);
}

// Returns everything printed to stdout while steps ran; the logger prints there, and the checks
// look for its lines in this text.
template <typename Steps>
std::string capturedLog(Steps steps) {
    testing::internal::CaptureStdout();
    steps();
    return testing::internal::GetCapturedStdout();
}

int32_t countOf(const std::string& text, const std::string& part) {
    int32_t count = 0;
    // Each search restarts one character after the last hit, so overlapping matches are counted
    // too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(CSVFormat, LineOfTwentyFiveColumnsWithoutLevels) {
    algo::Quote quote;
    // Bid and ask counts of zero end the depth part; with no columns after them, the five tail
    // fields stay 0.
    ASSERT_TRUE(CSVFormat::deserialize(lineWith({"0", "0"}), quote));
    EXPECT_EQ(quote.symbol, "A.CS");
    EXPECT_EQ(quote.bid, 10.1);
    EXPECT_EQ(quote.ask, 10.2);
    EXPECT_EQ(quote.bidVol, 300);
    EXPECT_EQ(quote.askVol, 400);
    EXPECT_EQ(quote.last, 10.15);
    EXPECT_EQ(quote.lastVolume, 5);
    EXPECT_EQ(quote.lastTurnover, 50.75);
    EXPECT_EQ(quote.totalVolume, 100000);
    EXPECT_EQ(quote.totalTurnover, 1015000);
    EXPECT_EQ(quote.high, 10.5);
    EXPECT_EQ(quote.low, 9.9);
    EXPECT_EQ(quote.open, 10.0);
    EXPECT_EQ(quote.close, 10.05);
    // Column 15 is date, time and milliseconds: 20200102-093000 read in UTC+8 gives kHalfPastNine,
    // and the 500 after the last hyphen is added to it.
    EXPECT_EQ(quote.timeStamp, kHalfPastNine + 500);
    EXPECT_EQ(quote.timeSent, kHalfPastNine + 600);
    EXPECT_EQ(quote.tradeDate, 20200102);
    EXPECT_EQ(quote.timeExch, kHalfPastNine + 400);
    EXPECT_FALSE(quote.stale);
    EXPECT_EQ(quote.ceil, 11.0);
    EXPECT_EQ(quote.floor, 9.0);
    EXPECT_EQ(quote.position, 1234);
    EXPECT_TRUE(quote.bids.empty());
    EXPECT_TRUE(quote.asks.empty());
    EXPECT_EQ(quote.sequenceNo, 0);
    EXPECT_EQ(quote.preClose, 0);
    EXPECT_EQ(quote.preSettle, 0);
    EXPECT_EQ(quote.settle, 0);
    EXPECT_EQ(quote.timeSpan, 0);
}

TEST(CSVFormat, LevelsAndTheWholeTail) {
    algo::Quote quote;
    // The tail is bid count 2, then quantity and price for each bid level, then the ask count 0x2
    // read as hexadecimal and its two pairs. After them come sequence number, previous close,
    // previous settle, settle and time span; the one column past those is dropped.
    ASSERT_TRUE(CSVFormat::deserialize(
        lineWith({"2", "100", "10.1", "200", "10.0", "0x2", "300", "10.2", "400", "10.3", "0x1F", "10.01", "10.02",
                  "10.03", "-60", "ignored"}),
        quote));
    ASSERT_EQ(quote.bids.size(), 2u);
    ASSERT_EQ(quote.asks.size(), 2u);
    EXPECT_EQ(quote.bids[0].quantity, 100);
    EXPECT_EQ(quote.bids[0].price, 10.1);
    EXPECT_EQ(quote.bids[1].quantity, 200);
    EXPECT_EQ(quote.bids[1].price, 10.0);
    EXPECT_EQ(quote.asks[0].quantity, 300);
    EXPECT_EQ(quote.asks[1].price, 10.3);
    // 0x1F is read as hexadecimal: 31.
    EXPECT_EQ(quote.sequenceNo, 31);
    EXPECT_EQ(quote.preClose, 10.01);
    EXPECT_EQ(quote.preSettle, 10.02);
    EXPECT_EQ(quote.settle, 10.03);
    EXPECT_EQ(quote.timeSpan, -60);
}

TEST(CSVFormat, TailColumnsAreReadOnlyWhileTheyLast) {
    algo::Quote quote;
    // After the two zero counts only sequence number 77 and previous close 9.5 are present; every
    // field past the last column keeps 0.
    ASSERT_TRUE(CSVFormat::deserialize(lineWith({"0", "0", "77", "9.5"}), quote));
    EXPECT_EQ(quote.sequenceNo, 77);
    EXPECT_EQ(quote.preClose, 9.5);
    EXPECT_EQ(quote.preSettle, 0);
    EXPECT_EQ(quote.timeSpan, 0);
}

TEST(CSVFormat, ColumnConversions) {
    std::vector<std::string> columns = headColumns();
    columns[2] = "abc";                 // no number: 0
    columns[3] = "  7.5xyz";            // leading number
    columns[15] = "1577928600";         // time without hyphen: -1
    columns[16] = "20200102-093000";    // one hyphen: the time digits are the milliseconds
    columns[17] = "0x10";               // hexadecimal trade date
    columns[19] = "2";                  // non-zero stale flag
    // Bid and ask counts 0, sequence number 1, three zero prices, then a time span beyond the
    // int32 range, which is clamped to the int32 maximum.
    columns.insert(columns.end(), {"0", "0", "1", "0", "0", "0", "99999999999"});
    algo::Quote quote;
    ASSERT_TRUE(CSVFormat::deserialize(joinColumns(columns), quote));
    EXPECT_EQ(quote.bid, 0);
    EXPECT_EQ(quote.ask, 7.5);
    EXPECT_EQ(quote.timeStamp, -1);
    // With one hyphen the digits after it, 093000, are taken as the whole value: 93000.
    EXPECT_EQ(quote.timeSent, 93000);
    EXPECT_EQ(quote.tradeDate, 16);
    EXPECT_TRUE(quote.stale);
    EXPECT_EQ(quote.timeSpan, std::numeric_limits<int32_t>::max());
}

TEST(CSVFormat, AskCountMustEqualBidCount) {
    algo::Quote quote;
    bool accepted = true;
    const std::string log = capturedLog([&] {
        // Bid count 2 with pairs (1,2) and (3,4), then ask count 3 with three full pairs: every
        // column is present, and the unequal counts alone reject the line.
        accepted = CSVFormat::deserialize(lineWith({"2", "1", "2", "3", "4", "3", "1", "2", "3", "4", "5", "6"}), quote);
    });
    EXPECT_FALSE(accepted);
    // The log line names the function and gives both counts.
    EXPECT_NE(log.find("ryn::CSVFormat::deserialize::"), std::string::npos) << log;
    EXPECT_NE(log.find("]|deserialize3 error ! uiAskSize=3|uiBidSize=2\n"), std::string::npos) << log;
    // The scalars are reset; the depth read so far stays.
    EXPECT_EQ(quote.symbol, "");
    EXPECT_EQ(quote.bid, 0);
    EXPECT_EQ(quote.timeStamp, 0);
    EXPECT_EQ(quote.bids.size(), 2u);
    EXPECT_TRUE(quote.asks.empty());
}

TEST(CSVFormat, MissingColumnsRejectTheLine) {
    const std::vector<std::string> lines = {
        "",
        lineWith({"0"}),                       // no ask count
        lineWith({"2", "1", "2", "3"}),        // a bid pair short
        lineWith({"1", "1", "2", "1", "1"}),   // an ask pair short
        lineWith({"4294967295", "1", "2"}),    // a count the line cannot hold
    };
    for (const std::string& line : lines) {
        algo::Quote quote;
        bool accepted = true;
        // Each line is empty or has a count whose pairs run out; every rejection logs the whole
        // line after the data: prefix.
        const std::string log = capturedLog([&] { accepted = CSVFormat::deserialize(line, quote); });
        EXPECT_FALSE(accepted) << line;
        EXPECT_NE(log.find("]|parse quote token error, data:" + line + "\n"), std::string::npos) << log;
        // Only bid pairs that were actually present can have been read, so at most two levels
        // remain.
        EXPECT_LE(quote.bids.size(), 2u);
    }
}

TEST(CSVFormat, EmptyColumnsShiftTheRest) {
    algo::Quote quote;
    // Leading, doubled and trailing commas count as one separator.
    ASSERT_TRUE(CSVFormat::deserialize("," + lineWith({"0", "0"}) + ",,", quote));
    EXPECT_EQ(quote.symbol, "A.CS");

    // An empty bid column: everything after it arrives one column early, the last count is missing.
    std::vector<std::string> columns = headColumns();
    columns[2] = "";
    columns.insert(columns.end(), {"0", "0"});
    algo::Quote shifted;
    // The parse fails because the last count is missing; the log it prints is captured only to
    // keep it off the test output.
    capturedLog([&] { EXPECT_FALSE(CSVFormat::deserialize(joinColumns(columns), shifted)); });
    // With the empty column skipped, the ask 10.2 lands in the bid field.
    EXPECT_EQ(shifted.bid, 10.2);
}

TEST(CSVFormat, LoadStringSkipsRejectedLinesAndKeepsTheRest) {
    const std::string good = lineWith({"0", "0"});
    // A good line, an empty line, a two-column line, and a good line ending in a line feed.
    const std::string text = good + "\n\nshort,line\n" + good + "\n";
    // The one default quote already in the vector shows that loadString appends after it.
    std::vector<algo::Quote> quotes(1);  // quotes are appended
    bool loaded = false;
    const std::string log = capturedLog([&] { loaded = CSVFormat::loadString(text, quotes); });
    EXPECT_TRUE(loaded);
    ASSERT_EQ(quotes.size(), 3u);
    EXPECT_EQ(quotes[1].symbol, "A.CS");
    EXPECT_EQ(quotes[2].symbol, "A.CS");
    // There are two rejections, the empty line and short,line; the line feed at the very end opens
    // no further line. Each rejection gets the parse error plus a line of loadString's own, yet
    // loadString still returns true.
    EXPECT_EQ(countOf(log, "]|parse quote token error, data:"), 2) << log;
    EXPECT_EQ(countOf(log, "ryn::CSVFormat::loadString::"), 2) << log;
    EXPECT_EQ(countOf(log, "]|deserialize file failed, please delete tick cache file, and try again!\n"), 2) << log;

    // A final line without a line feed is read too; an empty text gives nothing.
    std::vector<algo::Quote> more;
    // The last good line has no trailing line feed and is still read.
    EXPECT_TRUE(CSVFormat::loadString(good + "\n" + good, more));
    EXPECT_EQ(more.size(), 2u);
    EXPECT_TRUE(CSVFormat::loadString("", more));
    EXPECT_EQ(more.size(), 2u);
}

TEST(CSVFormat, TimeTexts) {
    const struct {
        std::string text;
        int64_t expected;
    } cases[] = {
        {"20200102-093000-500", kHalfPastNine + 500},
        {"20200102-093000-000", kHalfPastNine},
        {"1577928600", -1},
        {"", -1},
        {"20200102-093000", 93000},
        {"garbage-12", 12},
        {"20200102-093000-0x10", kHalfPastNine + 16},
        {"20200102-093000-9223372036854775807", std::numeric_limits<int64_t>::max()},
    };
    // Without a hyphen, or empty, the result is -1; with one hyphen it is the number after it.
    // With two hyphens it is the UTC+8 date-time plus the milliseconds, which may be hexadecimal
    // and which give the int64 maximum instead of overflowing.
    for (const auto& testCase : cases) {
        EXPECT_EQ(CSVFormat::parseTimeStamp(testCase.text), testCase.expected) << testCase.text;
    }

    std::string dateTime = "untouched";
    std::string millis = "untouched";
    // A text without a hyphen gives -1 and leaves both outputs as they were; with two hyphens it
    // is split before the milliseconds and 0 is returned.
    EXPECT_EQ(CSVFormat::splitTimeStamp("20200102", dateTime, millis), -1);
    EXPECT_EQ(dateTime, "untouched");
    EXPECT_EQ(CSVFormat::splitTimeStamp("20200102-093000-500", dateTime, millis), 0);
    EXPECT_EQ(dateTime, "20200102-093000");
    EXPECT_EQ(millis, "500");
}

}  // namespace
