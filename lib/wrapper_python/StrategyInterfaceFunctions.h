/*
 * Declares free functions in namespace API2Py that a strategy calls through ApiBase. Python lists
 * come in as boost::python::list, and results go back as ryn record types, as std::vector, as
 * Python lists or as plain values.
 */
#pragma once
// The functions of ApiBase through which a running strategy acts and asks: position targets and
// cancels, focus symbols and symbol pools, required data, group mode and timers, accounts and
// positions, bars, analyzer parameters, the run clock and the trade date.
#include <boost/python.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "records/InterfaceEnums.h"
#include "records/RynAccount.h"
#include "records/RynBar.h"
#include "records/RynOverallPosition.h"
#include "records/RynStrategyPnL.h"
#include "records/RynSymbolPosition.h"
#include "records/TradingEnums.h"

namespace API2Py {

std::vector<std::string> getSymbolPool(const std::string& analyzerName);
// The symbols arrive as a Python list rather than a std::vector, unlike the results of
// getSymbolPool and getPositionSymbols.
void setFocusSymbols(const std::string& analyzerName, const boost::python::list& symbols);
int32_t getTradeDate();
void setTimerCycle(const std::string& analyzerName, uint32_t periodMs);
void setGroupMode(const std::string& analyzerName, uint32_t timeoutMs, bool groupOnly, bool groupMode);
std::string getConfPath();
bool isBackTest();
bool isTradingNow(const std::string& symbol);
void sendCustomMsg(const std::string& text);
// Side, tif and orderFlag are plain int32_t values here, while targetPositionAlgo and cancelOrder
// take the side as ryn::RynPositionSide. The result is a std::string.
std::string targetPosition(const std::string& symbol, double qty, double price, int32_t side, int32_t tif,
                           const std::string& remark, const std::string& strategyName, int32_t orderFlag);
void targetPositionAlgo(const std::string& unused, const std::string& algorithm, const std::string& symbol,
                        double qty, ryn::RynPositionSide side);
// Takes the same arguments as targetPosition, with a percent instead of a quantity and no
// orderFlag.
std::string targetPercent(const std::string& symbol, double percent, double price, int32_t side, int32_t tif,
                          const std::string& remark, const std::string& strategyName);
void cancelOrder(const std::string& symbol, ryn::RynPositionSide side, const std::string& remark,
                 const std::string& strategyName);
ryn::RynBar getBar(const std::string& symbol);
// Takes the same five arguments as getBarsHistoryDF; this one returns ryn::RynBar records and that
// one a Python list.
std::vector<ryn::RynBar> getBarsHistory(const std::string& symbol, int32_t spanSeconds, int32_t count,
                                        int32_t priceMode, int32_t skipFill);
boost::python::list getBarsHistoryDF(const std::string& symbol, int32_t spanSeconds, int32_t count,
                                     int32_t priceMode, int32_t skipFill);
boost::python::list getBarsNowDF(const boost::python::list& symbols);
ryn::RynStrategyPnL getStrategyPnL();
std::vector<std::string> getPositionSymbols();
std::vector<std::string> getFocusAndPositionSymbols(const std::string& analyzerName);
// The three getters and the three is*AnalyseValue predicates below all take the same
// (analyzerName, key) pair; the getters differ only in the C++ type they return.
double getValueAsDouble(const std::string& analyzerName, const std::string& key);
std::string getValueAsString(const std::string& analyzerName, const std::string& key);
int64_t getValueAsLong(const std::string& analyzerName, const std::string& key);
std::string printDynamicValue(const std::string& analyzerName);
bool isIntAnalyseValue(const std::string& analyzerName, const std::string& key);
bool isDoubleAnalyseValue(const std::string& analyzerName, const std::string& key);
bool isStringAnalyseValue(const std::string& analyzerName, const std::string& key);
void setSymbolPool(const std::string& analyzerName, const boost::python::list& symbolSets,
                   const boost::python::list& symbols);
void setRequireBars(int32_t spanSeconds, int32_t count);
void setRequireFields(const boost::python::list& fieldNames);
// Takes in one call the pool lists of setSymbolPool and the field names of setRequireFields. The
// bars come as a Python list, where setRequireBars takes two integers.
void setRequireData(const std::string& analyzerName, const boost::python::list& symbolSets,
                    const boost::python::list& symbols, const boost::python::list& fieldNames,
                    const boost::python::list& bars);
bool focusOrPositionSymbol(const std::string& analyzerName, const std::string& symbol);
int64_t getClockNow();
ryn::RynOverallPosition getOverallPosition(const std::string& symbol);
// Returns a generic Python object, while getSymbolPositions returns a std::vector of records.
boost::python::object getOverallPositions();
std::vector<ryn::RynSymbolPosition> getSymbolPositions();
// The side is a plain int32_t here, not a ryn::RynPositionSide.
ryn::RynSymbolPosition getSymbolPosition(const std::string& symbol, int32_t side);
ryn::RynAccount getAccount(const std::string& symbol, const std::string& market);
ryn::RYN_BAR_TIMESPAN getRsponseBarType();
std::string getLoginHost();

}  // namespace API2Py
