#pragma once
// The run parameters that a strategy reads and sets from Python (init_param, GlobalBase and
// ApiBase.isRealEnv). All of them live in the configuration document.
#include <boost/python.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "records/AlgoParam.h"
#include "records/InterfaceEnums.h"

namespace API2Py {

void setPreMarketTime(const std::string& hoursAndMinutes);
void setClosingTime(const std::string& hoursAndMinutes);
std::string getPreMarketTime();
std::string getClosingTime();
void setCommission(double rate);
double getCommission();
void setBTStartDate(int32_t date);
int32_t getBTStartDate();
void setBTEndDate(int32_t date);
int32_t getBTEndDate();
// Only the markets "CS" and "CF" take a back-test cash.
void setBTCash(const std::string& market, double cash);
double getBTCash(const std::string& market);
void setSymbols(const std::string& analyzerName, const boost::python::list& symbols);
std::vector<std::string> getSymbols(const std::string& analyzerName);
void setSymbolSets(const std::string& analyzerName, const boost::python::list& symbolSets);
std::vector<std::string> getSymbolSets(const std::string& analyzerName);
void setMatchInterval(int64_t seconds);
void setMatchTimeRanges(const boost::python::list& ranges);
ryn::RYN_BAR_TIMESPAN getMatchInterval();
boost::python::list getMatchTimeRanges();
void setBTSlippage(int32_t slippage);
int32_t getBTSlippage();
// (period letter, index): the letter one of "W", "M", "Q", "S", "Y"; index 0 changes nothing.
void setMatchPeriod(const boost::python::tuple& period);
boost::python::tuple getMatchPeriod();
void setAlgrParam(const AlgoParam& param);
AlgoParam getAlgrParam();
std::string getHost();
int32_t getPort();
std::string getUser();

std::string getVersion();
void setCustomBackTestParam(int32_t startDate, int32_t endDate);
// The match interval and its time ranges in one call.
void setMatchParams(int64_t seconds, const boost::python::list& ranges);

bool isRealEnv();

}  // namespace API2Py
