// Quote records: byte forms, the reset rules of decoding and the precision rule.
#include <gtest/gtest.h>

#include "records/algo/MarketDynamicInfo.h"
#include "records/algo/Quote.h"
#include "records/algo/QuoteGroup.h"
#include "records/algo/QuoteGroupEnd.h"
#include "records/algo/QuoteGroupTimer.h"
#include "records/algo/QuoteId.h"
#include "records/algo/StrategyFirstQuote.h"
#include "support/RecordBytes.h"

namespace {

using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

// Default quote records encode to nothing.
TEST(QuoteRecords, DefaultEncodings) {
    EXPECT_EQ(encodeHex(algo::Quote()), "");
    EXPECT_EQ(encodeHex(algo::QtyPrice()), "");
    EXPECT_EQ(encodeHex(algo::QuoteId()), "");
    EXPECT_EQ(encodeHex(algo::QuoteGroup()), "");
    EXPECT_EQ(encodeHex(algo::QuoteGroupEnd()), "");
    EXPECT_EQ(encodeHex(algo::QuoteGroupTimer()), "");
    // mst is always written; the nested quote is written at its defaults too.
    EXPECT_EQ(encodeHex(algo::MarketDynamicInfo()), "4C");
    EXPECT_EQ(encodeHex(algo::StrategyFirstQuote()), "1A 0B");
}

TEST(QuoteRecords, HighTagsTakeTheTwoByteHead) {
    algo::Quote quote;
    quote.timeSpan = 60;
    // timeSpan's tag 29 (0x1D) is above 14, so the head is F0 and then the tag byte, followed by
    // 60 as 0x3C.
    EXPECT_EQ(encodeHex(quote), "F0 1D 3C");
    quote.timeSpan = 0;
    quote.stale = true;
    // stale is written as the single byte 1 under tag 19 (0x13).
    EXPECT_EQ(encodeHex(quote), "F0 13 01");
}

TEST(QuoteRecords, OnlyTheDepthSidesThatHoldLevelsAreWritten) {
    algo::Quote quote;
    algo::QtyPrice level;
    level.quantity = 2;
    level.price = 0.5;
    // Only bids receive a level; asks stay empty and take no bytes.
    quote.bids.push_back(level);
    // tag 23 list of one struct: quantity 2.0 and price 0.5 as 8-byte doubles.
    EXPECT_EQ(encodeHex(quote),
              "F9 17 00 01 0A 15 40 00 00 00 00 00 00 00 25 3F E0 00 00 00 00 00 00 0B");
}

TEST(QuoteRecords, DecodingResetsScalarsButKeepsAbsentDepthLists) {
    algo::Quote quote;
    quote.symbol = "600000.CS";
    quote.last = 10.5;
    quote.stale = true;
    quote.bids.resize(2);
    quote.asks.resize(3);
    // Only the trade date is present, so the string, double and flag go back to their defaults
    // while both depth lists keep their sizes.
    decodeInto(ryn::test::bytesOfHex("F2 11 01 34 D7 57"), quote);  // tradeDate 20240215
    EXPECT_EQ(quote.tradeDate, 20240215);
    EXPECT_EQ(quote.symbol, "");
    EXPECT_EQ(quote.last, 0.0);
    EXPECT_FALSE(quote.stale);
    EXPECT_EQ(quote.bids.size(), 2u);
    EXPECT_EQ(quote.asks.size(), 3u);
}

TEST(QuoteRecords, UnusedTagsAreSkipped) {
    // QuoteGroupEnd has no tag 0: a time there is stepped over.
    EXPECT_EQ(decodeHex<algo::QuoteGroupEnd>("00 05").timeExch, 0);
    // Once tag 0 is skipped, timeExch is still read from tag 1.
    EXPECT_EQ(decodeHex<algo::QuoteGroupEnd>("00 05 10 07").timeExch, 7);
}

TEST(QuoteRecords, AbsentNestedQuoteKeepsItsContent) {
    algo::StrategyFirstQuote first;
    first.quote.symbol = "kept";
    decodeInto(ryn::test::bytesOfHex(""), first);
    EXPECT_EQ(first.quote.symbol, "kept");
    // Empty input leaves the nested quote as it was; a nested struct that is present but empty
    // resets it.
    decodeInto(ryn::test::bytesOfHex("1A 0B"), first);
    EXPECT_EQ(first.quote.symbol, "");
}

TEST(QuoteRecords, MarketStateIsStoredAsItArrives) {
    EXPECT_EQ(decodeHex<algo::MarketDynamicInfo>("40 02").mst, 2);
    // 99 is stored as it arrives, with no check against a set of known states.
    EXPECT_EQ(decodeHex<algo::MarketDynamicInfo>("40 63").mst, 99);
    algo::MarketDynamicInfo info;
    info.mst = 3;
    decodeInto(ryn::test::bytesOfHex(""), info);
    EXPECT_EQ(info.mst, 0) << "an absent enumeration field takes its default";
}

// The precision rule of the record model, shown on quotes.
TEST(RecordPrecision, DecodedRecordTakesTheLargestPrecisionOfItsFields) {
    // bid 1.23 compressed with 2 places, ask 1.2345 with 4.
    algo::Quote quote = decodeHex<algo::Quote>("2E 21 7B 3E 42 30 39");
    // In "21 7B" the high nibble is the precision 2 and the low nibble one value byte, 0x7B = 123,
    // giving 1.23; "42 30 39" is 4 places with 0x3039 = 12345, giving 1.2345.
    EXPECT_DOUBLE_EQ(quote.bid, 1.23);
    EXPECT_DOUBLE_EQ(quote.ask, 1.2345);
    // The record takes 4, the larger of 2 and 4.
    EXPECT_EQ(quote.precision, 4);
    // Encoded again, every double travels with 4 places.
    EXPECT_EQ(encodeHex(quote), "2E 42 30 0C 3E 42 30 39");
    const algo::Quote copy = quote;
    // A copy keeps the decoded precision.
    EXPECT_EQ(copy.precision, 4);
}

TEST(RecordPrecision, LocallyBuiltRecordWritesPlainDoubles) {
    algo::QtyPrice level;
    level.price = 1.25;
    // A locally built level has no precision, so the price travels as the raw double 1.25,
    // 0x3FF4000000000000.
    EXPECT_EQ(encodeHex(level), "25 3F F4 00 00 00 00 00 00");
}

TEST(RecordPrecision, NewValueIsRoundedToTheDecodedPrecision) {
    algo::Quote quote = decodeHex<algo::Quote>("2E 21 7B");
    ASSERT_EQ(quote.precision, 2);
    quote.bid = 1.236;
    // 1.236 at 2 places rounds to 124, 0x7C, so decoding gives 1.24.
    EXPECT_EQ(encodeHex(quote), "2E 21 7C");
    EXPECT_DOUBLE_EQ(decodeHex<algo::Quote>(encodeHex(quote)).bid, 1.24);
}

TEST(RecordPrecision, DoubleWithinTheToleranceOfItsDefaultIsLeftOut) {
    algo::Quote quote;
    quote.last = 0.0000004;
    // 4e-7 is left out as zero while 2e-6 is written, so the tolerance lies between the two.
    EXPECT_EQ(encodeHex(quote), "");
    quote.last = 0.000002;
    EXPECT_NE(encodeHex(quote), "");
}

TEST(RecordPrecision, NestedRecordKeepsItsOwnPrecision) {
    // The outer quote's bid has 1 place; its bid level's price 3 places.
    algo::Quote quote = decodeHex<algo::Quote>("2E 11 0C F9 17 00 01 0A 2E 32 04 D2 0B");
    // "11 0C" is 1 place with the value 12, giving 1.2; the level's "32 04 D2" is 3 places with
    // 1234, and neither precision carries over to the other record.
    EXPECT_EQ(quote.precision, 1);
    ASSERT_EQ(quote.bids.size(), 1u);
    EXPECT_EQ(quote.bids[0].precision, 3);
    EXPECT_DOUBLE_EQ(quote.bids[0].price, 1.234);
}

}  // namespace
