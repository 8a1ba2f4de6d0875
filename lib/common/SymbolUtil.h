#pragma once
// Taking a symbol text apart. A symbol is the instrument code, a separator and the market code
// ("600000.CS", "rb1910.CF"); its market is everything after the first separator character.
#include <string>

namespace ryn {

// Fills `market` with the text after the first separator (empty when the symbol ends with it)
// and returns 0; returns ENO_SYMBOL_ERROR_STYLE, `market` untouched, when there is no separator.
int getMarketBySymbol(const std::string& symbol, std::string& market);

// The key under which a symbol's reference data is filed: for a futures contract ("CF") the
// upper-cased code letters before the first digit, "." and "CF" (rb1910.CF -> RB.CF), the product
// key shared by all contracts of one product; for any other market the symbol itself.
// 0 on success; ENO_SYMBOL_ERROR_STYLE without a separator, ENO_SYMBOL_ERROR_FUTURE_STYLE for a
// "CF" symbol without a digit; `key` is untouched on failure.
int getRefDataKey(const std::string& symbol, std::string& key);

}  // namespace ryn
