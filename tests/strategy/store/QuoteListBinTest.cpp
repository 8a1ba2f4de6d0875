// The binary form of a day's ticks in the K-bar cache: golden bytes and the round trip.
#include "strategy/store/QuoteListBin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/TteException.h"

namespace {

std::vector<algo::Quote> readAll(const std::string& bin) {
    std::vector<algo::Quote> quotes;
    ryn::forEachQuoteInBin(bin, [&quotes](const algo::Quote& quote) { quotes.push_back(quote); });
    return quotes;
}

TEST(QuoteListBin, EmptyListIsTheListHeadAndAZeroCount) {
    EXPECT_EQ(ryn::objToBin(std::vector<algo::Quote>()), std::string("\x09\x0C", 2));
    EXPECT_TRUE(readAll(std::string("\x09\x0C", 2)).empty());
    EXPECT_TRUE(readAll(std::string()).empty());
}

TEST(QuoteListBin, OneQuoteIsWrappedAsANestedRecord) {
    algo::Quote quote;
    quote.symbol = "A";
    const std::string bin = ryn::objToBin(std::vector<algo::Quote>{quote});
    // List head, count 1 (int8 head 0x00 then the byte), struct begin, the symbol at tag 1
    // (string head 0x16, length 1, "A"), struct end.
    EXPECT_EQ(bin, std::string("\x09\x00\x01\x0A\x16\x01" "A\x0B", 8));
}

TEST(QuoteListBin, RoundTripKeepsOrderAndDepth) {
    std::vector<algo::Quote> quotes(3);
    for (size_t i = 0; i < quotes.size(); ++i) {
        quotes[i].symbol = "S" + std::to_string(i);
        quotes[i].last = 10.5 + static_cast<double>(i);
        quotes[i].timeStamp = 1704159000250 + static_cast<int64_t>(i);
    }
    algo::QtyPrice level;
    level.quantity = 100;
    level.price = 10.25;
    quotes[1].bids = {level, level};
    const std::vector<algo::Quote> back = readAll(ryn::objToBin(quotes));
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < quotes.size(); ++i) {
        EXPECT_EQ(back[i].symbol, quotes[i].symbol);
        EXPECT_DOUBLE_EQ(back[i].last, quotes[i].last);
        EXPECT_EQ(back[i].timeStamp, quotes[i].timeStamp);
    }
    EXPECT_EQ(back[1].bids.size(), 2u);
}

// The list is decoded whole before the first call: a blob whose last quote does not read makes
// no call at all.
TEST(QuoteListBin, ABlobThatDoesNotReadWholeMakesNoCall) {
    const std::string sound = ryn::objToBin(std::vector<algo::Quote>(3));
    int calls = 0;
    EXPECT_THROW(ryn::forEachQuoteInBin(sound.substr(0, sound.size() - 1), [&calls](const algo::Quote&) { ++calls; }),
                 sdkzif::TteDecodeException);
    EXPECT_EQ(calls, 0);
}

}  // namespace
