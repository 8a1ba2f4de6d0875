// Texts of the trading enumerations and bar types: every listed value, and "" for the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/EnumerationTexts.h"

namespace {

// texts[i] is the text of value i; -1 and texts.size() have none.
template <typename Enumeration>
void expectTexts(std::string (*toText)(Enumeration), const std::vector<std::string>& texts) {
    // Each index from 0 up is cast to the enumeration and must give its listed text; the index is
    // streamed into any failure message.
    for (std::size_t value = 0; value < texts.size(); ++value) {
        EXPECT_EQ(toText(static_cast<Enumeration>(value)), texts[value]) << value;
    }
    // One past the last listed value has no text.
    EXPECT_EQ(toText(static_cast<Enumeration>(texts.size())), "");
    // -1 gives "" as well.
    EXPECT_EQ(toText(static_cast<Enumeration>(-1)), "");
}

TEST(EnumerationTexts, SidesEffectsAndTypes) {
    expectTexts(ryn::orderSideToString, {"NONE", "BUY", "SELL"});
    expectTexts(ryn::positionSideToString, {"UNKNOWN", "LONG", "SHORT"});
    expectTexts(ryn::positionEffectToString,
                {"NONE", "OPEN", "CLOSE", "CLOSE_TODAY", "CLOSE_YESTERDAY"});
    expectTexts(ryn::orderTypeToString, {"NONE", "MARKET", "LIMIT"});
    expectTexts(ryn::timeInForceToString,
                {"NONE", "DAY", "GOOD_TILL_CANCEL", "AT_THE_OPENING", "IMMEDIATE_OR_CANCEL",
                 "FILL_OR_KILL", "GOOD_TILL_CROSSING", "GOOD_TILL_DATE", "AT_THE_CLOSE"});
}

TEST(EnumerationTexts, OrderStatusAndExecutionTypeDifferAtSixAndFourteen) {
    std::vector<std::string> status{"NONE",       "NEW",      "PARTIALLY_FILLED",
                                    "FILLED",     "DONE_FOR_DAY", "CANCELED",
                                    "REPLACED",   "PENDING_CANCEL", "STOPPED",
                                    "REJECTED",   "SUSPENDED", "PENDING_NEW",
                                    "CALCULATED", "EXPIRED",  "ACCEPTED_FOR_BIDDING",
                                    "PENDING_REPLACE"};
    expectTexts(ryn::ordStatusToString, status);
    // Execution types reuse the order-status texts and differ only at indexes 6 and 14.
    std::vector<std::string> execution = status;
    execution[6] = "REPLACE";
    execution[14] = "RESTATED";
    expectTexts(ryn::execTypeToString, execution);
    // The named constant gives the text NEW.
    EXPECT_EQ(ryn::execTypeToString(ryn::EXEC_NEW), "NEW");
}

TEST(EnumerationTexts, BarTypes) {
    // Bar types are not contiguous: 1 and 5 have no text, while 999 gives KB_UNINIT.
    EXPECT_EQ(algo::barTypeToString(0), "KB_DAILY");
    EXPECT_EQ(algo::barTypeToString(1), "");
    EXPECT_EQ(algo::barTypeToString(2), "KB_MINUTE");
    EXPECT_EQ(algo::barTypeToString(3), "KB_SECOND");
    EXPECT_EQ(algo::barTypeToString(4), "KB_TICK");
    EXPECT_EQ(algo::barTypeToString(5), "");
    EXPECT_EQ(algo::barTypeToString(999), "KB_UNINIT");
    EXPECT_EQ(algo::barTypeToString(-1), "");
}

TEST(EnumerationTexts, BarListBinTypes) {
    // Bin types run from 0 to 3, and 4 and -1 give no text.
    EXPECT_EQ(algo::binTypeToString(0), "KBT_NOT_BIN");
    EXPECT_EQ(algo::binTypeToString(1), "KBT_BIN_SINGLE");
    EXPECT_EQ(algo::binTypeToString(2), "KBT_BIN_GROUP");
    EXPECT_EQ(algo::binTypeToString(3), "KBT_BIN_GROUP_COMPRESS");
    EXPECT_EQ(algo::binTypeToString(4), "");
    EXPECT_EQ(algo::binTypeToString(-1), "");
}

}  // namespace
