/*
 * Derives a symbol's market and its reference-data key. A futures symbol of market CF is cut to
 * its letters before the first digit, upper-cased, with ".CF" appended; a symbol of any other
 * market is its own key.
 */
#include "common/SymbolUtil.h"

#include "common/CommonDefine.h"
#include "common/ENO.h"
#include "util/TC_Logger.h"
#include "util/TC_Util.h"

namespace ryn {

namespace {
const char* const kDecimalDigits = "0123456789";
}  // namespace

int getMarketBySymbol(const std::string& symbol, std::string& market) {
    // The market is everything after the first ".", so "601360.CS" gives "CS".
    const std::string::size_type separator = symbol.find_first_of(SYMBOL_SEPARATOR);
    if (separator == std::string::npos) {
        KLOG_ERROR("invalid symbol style: " << symbol);
        return ENO_SYMBOL_ERROR_STYLE;
    }
    market = symbol.substr(separator + 1);
    return ENO_SUCC;
}

int getRefDataKey(const std::string& symbol, std::string& key) {
    std::string market;
    const int ret = getMarketBySymbol(symbol, market);
    if (ret != ENO_SUCC) return ret;
    if (market != MARKET_CF) {
        key = symbol;
        return ENO_SUCC;
    }
    const std::string::size_type firstDigit = symbol.find_first_of(kDecimalDigits);
    if (firstDigit == std::string::npos) {
        KLOG_ERROR("invalid symbol style: " << symbol);
        return ENO_SYMBOL_ERROR_FUTURE_STYLE;
    }
    // For example, "cu2405.CF" gives the key "CU.CF".
    key = sdkzif::TC_Util::upper(symbol.substr(0, firstDigit)) + SYMBOL_SEPARATOR + MARKET_CF;
    return ENO_SUCC;
}

}  // namespace ryn
