#pragma once
// The calendar, reference-data and status queries of DataApiBase. They answer from whatever the
// calendar, reference-data and ex-rights stores hold: empty before a strategy or a data session
// has loaded them.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/InterfaceEnums.h"
#include "records/RynRefData.h"

namespace API2Py {

boost::python::object errorCodeToMsg(int32_t code);
ryn::RynRefData getRefData(const std::string& symbol);
int32_t getPrevTradeDate(const std::string& market, int32_t date);
int32_t getNextTradeDate(const std::string& market, int32_t date);
int32_t getLastTradingDate(int32_t date, const std::string& market);
bool isTradingDate(int32_t date, const std::string& market);
// period: (letter, index).
std::vector<int32_t> getTradeDates(const std::string& market, int32_t startDate, int32_t endDate,
                                   const boost::python::tuple& period);
// With the letter "D" and a trading day, the days returned end with that day itself.
std::vector<int32_t> getPrevTradeDates(const std::string& market, int32_t date, uint32_t count,
                                       const std::string& letter, int32_t index);
int32_t getTradeDayInterval(const std::string& symbol, int32_t firstDate, int32_t secondDate);
int32_t getPrevTradeDateBySymbol(const std::string& symbol, int32_t date, int32_t count, bool skipSuspended);
int64_t getSeconds2NextStartTime(const std::string& symbol);
int64_t getSeconds2NextCloseTime(const std::string& symbol);
bool isListed(const std::string& symbol, int32_t date);
bool isST(const std::string& symbol, int32_t date);
bool isSuspend(const std::string& symbol, int32_t date);
std::map<std::string, std::vector<std::string>> getTradingCodes(const boost::python::list& symbols, int32_t date);
std::string getContinuousSymbol(const std::string& symbol, int32_t date);
std::vector<std::string> getAppointedSymbols(const std::string& code, int32_t date);
boost::python::object getExchangeRate(ryn::RynExchangeRateType rateType, ryn::RynCurrencyExchange pair,
                                      int32_t startDate, int32_t endDate, bool listForm);
ryn::FieldDataType getFieldDataType(const std::string& fieldName);
// Adjusts the prices of the dates; an array of zeros when the lengths differ or no date is given.
boost::python::numpy::ndarray processAdjusting(const std::string& symbol,
                                               const boost::python::numpy::ndarray& dates,
                                               const boost::python::numpy::ndarray& prices,
                                               bool backward);

}  // namespace API2Py
