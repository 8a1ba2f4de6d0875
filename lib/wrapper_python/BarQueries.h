/*
 * Declares the DataApiBase queries for history bars and tick quotes. The plain forms return RynBar
 * or RynQuote records, and the DF forms return a Python list of dicts. The range and count DF
 * queries take a list of symbols, log each failing symbol and leave it out. The trade-day and
 * single-symbol queries raise StrategyException when a fetch fails.
 */
#pragma once
// The history bar and tick quote queries of DataApiBase, as value records or as dicts.
#include <boost/python.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/RynBar.h"
#include "records/RynQuote.h"

namespace API2Py {

std::vector<ryn::RynBar> getRangeDaysBars(int32_t startDate, int32_t endDate, const std::string& symbol,
                                          int32_t priceMode, int32_t spanSeconds, bool skipSuspended);
boost::python::list getRangeDaysBarsDF(int32_t startDate, int32_t endDate, const boost::python::list& symbols,
                                       int32_t priceMode, int32_t spanSeconds, bool skipSuspended);
boost::python::list getCountDaysBarsDF(int32_t endDate, int32_t count, const boost::python::list& symbols,
                                       int32_t priceMode, int32_t spanSeconds, bool skipSuspended);
std::unordered_map<std::string, std::vector<ryn::RynBar>> getTradeDayBars(int32_t tradeDate,
                                                                        const boost::python::list& symbols,
                                                                        int32_t spanSeconds);
boost::python::list getTradeDayBarsDF(int32_t tradeDate, const boost::python::list& symbols, int32_t spanSeconds);
std::vector<ryn::RynQuote> getTradeDayQuotes(int32_t tradeDate, const std::string& symbol);
boost::python::list getTradeDayQuotesDF(int32_t tradeDate, const std::string& symbol);

}  // namespace API2Py
