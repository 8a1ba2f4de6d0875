// The __repr__ texts of the value records, held to exact texts.
#include <gtest/gtest.h>

#include "support/ChinaTimeZone.h"
#include "wrapper_python/RecordTexts.h"

namespace {

// Builds one price level; the argument order is price first, then quantity.
ryn::RynQtyPrice level(double price, double quantity) {
    ryn::RynQtyPrice qtyPrice;
    qtyPrice.price = price;
    qtyPrice.quantity = quantity;
    return qtyPrice;
}

// Each search includes the neighbouring key. This checks both that an empty vector prints as "[ ]"
// and that the keys after symbol run in alphabetical order.
TEST(RecordTextsTest, QuoteLevelsAreListedInOrderInsideBrackets) {
    ryn::RynQuote quote;
    EXPECT_NE(API2Py::recordText(quote).find("\"asks\": [ ], \"bid\""), std::string::npos);
    EXPECT_NE(API2Py::recordText(quote).find("\"bids\": [ ], \"ceil\""), std::string::npos);

    quote.bids.push_back(level(10.5, 200));
    EXPECT_NE(API2Py::recordText(quote).find("\"bids\": [ { \"price\": 10.5, \"quantity\": 200 }]"),
              std::string::npos);

    // Quantities print with six significant digits, like the other doubles, so 1234567 becomes
    // 1.23457e+06 rather than its full integer.
    quote.asks = {level(10.6, 100), level(10.7, 1234567)};
    EXPECT_NE(API2Py::recordText(quote).find(
                  "\"asks\": [ { \"price\": 10.6, \"quantity\": 100 }, { \"price\": 10.7, \"quantity\": 1.23457e+06 }]"),
              std::string::npos);
}

// The whole text is compared. symbol comes first, the rest are alphabetical, and timeStr is
// formatted from timeExch while the record's own "ignored" text never appears.
TEST(RecordTextsTest, QuoteShowsTheStampOfItsExchangeTimeNotItsOwnText) {
    ryn::RynQuote quote;
    quote.symbol = "600000.CS";
    quote.timeExch = 1577928660500;  // 2020-01-02 09:31:00.500 at UTC+8
    quote.timeStr = "ignored";
    quote.tradeDate = 20200102;
    EXPECT_EQ(API2Py::recordText(quote),
              "{ \"symbol\": \"600000.CS\", \"ask\": 0, \"askVol\": 0, \"asks\": [ ], \"bid\": 0, \"bidVol\": 0, "
              "\"bids\": [ ], \"ceil\": 0, \"close\": 0, \"floor\": 0, \"high\": 0, \"last\": 0, "
              "\"lastTurnover\": 0, \"lastVolume\": 0, \"low\": 0, \"open\": 0, \"position\": 0, \"preClose\": 0, "
              "\"preSettle\": 0, \"timeExch\": 1577928660500, \"timeStr\": \"20200102-093100-500\", "
              "\"totalTurnover\": 0, \"totalVolume\": 0, \"tradeDate\": 20200102 }");
}

TEST(RecordTextsTest, TextsAreWrittenRawAndBareWhereTheFormSaysSo) {
    ryn::RynOrderUpdate update;
    update.subStrategyName = "alpha";
    update.symbol = "a\"b";
    const std::string text = API2Py::recordText(update);
    // 26 is the length of "subStrategyName": alpha }, so the name must close the text and be
    // written without quotes.
    EXPECT_EQ(text.rfind("\"subStrategyName\": alpha }"), text.size() - 26);
    // The embedded quote in the symbol is copied unescaped. Enum fields print as bare names.
    EXPECT_EQ(text.find("{ \"symbol\": \"a\"b\", \"side\": NONE, \"positionSide\": UNKNOWN, "), 0u);
}

// Doubles get six significant digits, so 0.00001 prints as 1e-05 and 3.14159265 as 3.14159. The
// integer volumeDiff, above 32 bits, prints in full.
TEST(RecordTextsTest, StrategyPnLAndPositionRankTexts) {
    ryn::RynStrategyPnL pnl;
    pnl.id = "s1";
    pnl.dailyPnL = -0.25;
    pnl.urPnL = 0.00001;
    pnl.overallPnL = 3.14159265;
    pnl.totalCommission = 100;
    EXPECT_EQ(API2Py::recordText(pnl),
              "{ \"id\": \"s1\", \"dailyPnL\": -0.25, \"urPnL\": 1e-05, \"overallPnL\": 3.14159, "
              "\"totalCommission\": 100 }");

    ryn::RynPositionRank rank;
    rank.name = "broker";
    rank.rank = 3;
    rank.volume = -5;
    rank.volumeDiff = 9000000000;
    EXPECT_EQ(API2Py::recordText(rank),
              "{ \"name\": \"broker\", \"rank\": 3, \"volume\": -5, \"volumeDiff\": 9000000000 }");
}

}  // namespace
