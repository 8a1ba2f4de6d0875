// Taking symbol texts apart: the market after the first separator and the reference-data key.
#include "common/SymbolUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ENO.h"

namespace {

TEST(SymbolUtil, MarketIsTheTextAfterTheFirstSeparator) {
    // A case pairs a symbol with the return code and the market it must give.
    struct Case {
        std::string symbol;
        int ret;
        std::string market;
    };
    const Case cases[] = {
        {"600000.CS", ryn::ENO_SUCC, "CS"},
        {"a.b.c", ryn::ENO_SUCC, "b.c"},
        {"abc.", ryn::ENO_SUCC, ""},
        {"600000", ryn::ENO_SYMBOL_ERROR_STYLE, "untouched"},
        {"", ryn::ENO_SYMBOL_ERROR_STYLE, "untouched"},
    };
    for (const Case& c : cases) {
        // The sentinel shows whether the call wrote the market: a refused symbol leaves it as it
        // was.
        std::string market = "untouched";
        // Everything after the first dot is the market, even further dots ("a.b.c" gives "b.c") or
        // nothing ("abc." gives ""); a symbol with no dot is refused.
        EXPECT_EQ(c.ret, ryn::getMarketBySymbol(c.symbol, market)) << c.symbol;
        EXPECT_EQ(c.market, market) << c.symbol;
    }
}

TEST(SymbolUtil, FuturesKeyIsTheUpperCasedProductAndOtherKeysTheSymbol) {
    struct Case {
        std::string symbol;
        int ret;
        std::string key;
    };
    // For .CF symbols the key is the leading letters upper-cased plus ".CF", "rb1910.CF" giving
    // "RB.CF"; no letters give ".CF", letters with no digits are refused, and any other market's
    // key is the symbol unchanged.
    const Case cases[] = {
        {"rb1910.CF", ryn::ENO_SUCC, "RB.CF"},
        {"IF1901.CF", ryn::ENO_SUCC, "IF.CF"},
        {"1910.CF", ryn::ENO_SUCC, ".CF"},
        {"rb.CF", ryn::ENO_SYMBOL_ERROR_FUTURE_STYLE, "untouched"},
        {"600000.CS", ryn::ENO_SUCC, "600000.CS"},
        {"abc.CS", ryn::ENO_SUCC, "abc.CS"},
        {"rb1910", ryn::ENO_SYMBOL_ERROR_STYLE, "untouched"},
    };
    for (const Case& c : cases) {
        std::string key = "untouched";
        EXPECT_EQ(c.ret, ryn::getRefDataKey(c.symbol, key)) << c.symbol;
        EXPECT_EQ(c.key, key) << c.symbol;
    }
}

}  // namespace
