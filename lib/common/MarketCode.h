#pragma once

#include <string>

// Market codes that tell the stock side from the futures side of a symbol or reference record.
// Namespace-scope const strings have internal linkage: every source file holds its own copy.
namespace ryn
{

const std::string MARKET_CODE_CS = "CS"; // Chinese stock market
const std::string MARKET_CODE_CF = "CF"; // Chinese futures market

} // namespace ryn
