#pragma once

#include <string>

// Texts shared by the whole system: the symbol separator, market codes and exchange codes.
// Namespace-scope const strings have internal linkage: every source file holds its own copy.
namespace ryn
{

// A symbol is the instrument code, this separator and the market code ("601360.CS", "CF.SET");
// its market is the text after the first separator.
const std::string SYMBOL_SEPARATOR = ".";

const std::string MARKET_CS = "CS";   // Chinese stock market
const std::string MARKET_CF = "CF";   // Chinese futures market
const std::string MARKET_SJ = "SJ";   // Shanghai gold market
const std::string MARKET_FD = "FD";
const std::string MARKET_OFD = "OFD";
const std::string MARKET_HK = "HK";   // Hong Kong stock market
const std::string MARKET_IDX = "IDX";
const std::string MARKET_PLA = "PLA";
const std::string MARKET_SET = "SET"; // symbol sets, written as "<name>.SET"
const std::string MARKET_PRD = "PRD"; // product records, kept apart from the other reference data
const std::string MARKET_MAC = "MAC";

// Chinese futures exchanges, then the plate and macro pseudo-exchanges.
const std::string EXCHANGE_CFFEX = "CFFEX";
const std::string EXCHANGE_SHFE = "SHFE";
const std::string EXCHANGE_DCE = "DCE";
const std::string EXCHANGE_CZCE = "CZCE";
const std::string EXCHANGE_INE = "INE";
const std::string EXCHANGE_PLATE = "PLATE";
const std::string EXCHANGE_MACRO = "MACRO";

} // namespace ryn
