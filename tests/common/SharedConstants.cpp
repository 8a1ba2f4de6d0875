/*
 * Checks that the shared string constants of the market, exchange, environment key, data name and
 * date format headers hold their exact texts, and that the two headers that both name the CS and
 * CF markets agree. The pairs bind references to the constants themselves, and EXPECT_EQ compares
 * each std::string with its expected C string by content.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/CommonDefine.h"
#include "common/DataName.h"
#include "common/DateFormat.h"
#include "common/EnvKey.h"
#include "common/MarketCode.h"

namespace
{

TEST(SharedConstantsTest, EveryConstantHoldsItsText)
{
    // A reference member binds each pair straight to its constant, so the loop compares the
    // constants themselves.
    const std::vector<std::pair<const std::string&, const char*>> expected = {
        {ryn::MARKET_CODE_CS, "CS"}, {ryn::MARKET_CODE_CF, "CF"},
        {ryn::SYMBOL_SEPARATOR, "."},
        {ryn::MARKET_CS, "CS"}, {ryn::MARKET_CF, "CF"}, {ryn::MARKET_SJ, "SJ"},
        {ryn::MARKET_FD, "FD"}, {ryn::MARKET_OFD, "OFD"}, {ryn::MARKET_HK, "HK"},
        {ryn::MARKET_IDX, "IDX"}, {ryn::MARKET_PLA, "PLA"}, {ryn::MARKET_SET, "SET"},
        {ryn::MARKET_PRD, "PRD"}, {ryn::MARKET_MAC, "MAC"},
        {ryn::EXCHANGE_CFFEX, "CFFEX"}, {ryn::EXCHANGE_SHFE, "SHFE"}, {ryn::EXCHANGE_DCE, "DCE"},
        {ryn::EXCHANGE_CZCE, "CZCE"}, {ryn::EXCHANGE_INE, "INE"},
        {ryn::EXCHANGE_PLATE, "PLATE"}, {ryn::EXCHANGE_MACRO, "MACRO"},
        {ryn::EPK_NOTE, "EPK_NOTE"}, {ryn::EPK_HOST, "EPK_HOST"}, {ryn::EPK_PID, "EPK_PID"},
        {ryn::DATA_NAME_KBAR, "kbar"}, {ryn::DATA_NAME_MACD, "macd"},
        {ryn::DATE_FORMAT_DAY, "%Y%m%d"}, {ryn::DATE_FORMAT_HOUR, "%Y%m%d%H"},
        {ryn::DATE_FORMAT_MINUTE, "%Y%m%d%H%M"},
    };
    for (const auto& [constant, text] : expected)
        EXPECT_EQ(constant, text);
}

TEST(SharedConstantsTest, BothMarketHeadersAgreeAndComparisonsAreExact)
{
    EXPECT_EQ(ryn::MARKET_CODE_CS, ryn::MARKET_CS);
    EXPECT_EQ(ryn::MARKET_CODE_CF, ryn::MARKET_CF);
    // Comparison is by exact content: other case, added spaces, the empty text, a shorter and a
    // longer text all differ from "CS".
    for (const char* other : {"cs", "CS ", " CS", "", "C", "CSX"})
        EXPECT_NE(ryn::MARKET_CODE_CS, other) << '"' << other << '"';
}

} // namespace
