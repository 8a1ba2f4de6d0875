// Until the strategy engine and the data manager are part of the build, the functions that need
// them raise NotImplementedError; the run clock and the configuration answer already.
#include "wrapper_python/StrategyInterfaceFunctions.h"

#include "common/Clock.h"
#include "strategy/config/StaticConfigManager.h"
#include "wrapper_python/NotBuilt.h"

namespace API2Py {

namespace bp = boost::python;

std::vector<std::string> getSymbolPool(const std::string&) { notBuilt("ApiBase.getSymbolPool"); }
void setFocusSymbols(const std::string&, const bp::list&) { notBuilt("ApiBase.setFocusSymbolsCpp"); }
int32_t getTradeDate() { notBuilt("ApiBase.getTradeDate"); }
void setTimerCycle(const std::string&, uint32_t) { notBuilt("ApiBase.setTimerCycle"); }
void setGroupMode(const std::string&, uint32_t, bool, bool) { notBuilt("ApiBase.setGroupMode"); }

std::string getConfPath() { return ryn::StaticConfigManager::getInstance()->getConfPath(); }

bool isBackTest() { notBuilt("ApiBase.isBackTest"); }
bool isTradingNow(const std::string&) { notBuilt("ApiBase.isTradingNow"); }
void sendCustomMsg(const std::string&) { notBuilt("ApiBase.sendCustomMsg"); }

std::string targetPosition(const std::string&, double, double, int32_t, int32_t, const std::string&,
                           const std::string&, int32_t) {
    notBuilt("ApiBase.targetPositionCpp");
}

void targetPositionAlgo(const std::string&, const std::string&, const std::string&, double, ryn::RynPositionSide) {
    notBuilt("ApiBase.targetPositionAlgo");
}

std::string targetPercent(const std::string&, double, double, int32_t, int32_t, const std::string&,
                          const std::string&) {
    notBuilt("ApiBase.targetPercentCpp");
}

void cancelOrder(const std::string&, ryn::RynPositionSide, const std::string&, const std::string&) {
    notBuilt("ApiBase.cancelOrderCpp");
}

ryn::RynBar getBar(const std::string&) { notBuilt("ApiBase.getBar"); }

std::vector<ryn::RynBar> getBarsHistory(const std::string&, int32_t, int32_t, int32_t, int32_t) {
    notBuilt("ApiBase.getBarsHistory");
}

bp::list getBarsHistoryDF(const std::string&, int32_t, int32_t, int32_t, int32_t) {
    notBuilt("ApiBase.getBarsHistoryDF");
}

bp::list getBarsNowDF(const bp::list&) { notBuilt("ApiBase.getBarsNowDF"); }
ryn::RynStrategyPnL getStrategyPnL() { notBuilt("ApiBase.getStrategyPnL"); }
std::vector<std::string> getPositionSymbols() { notBuilt("ApiBase.getPositionSymbols"); }
std::vector<std::string> getFocusAndPositionSymbols(const std::string&) {
    notBuilt("ApiBase.getFocusAndPositionSymbols");
}
double getValueAsDouble(const std::string&, const std::string&) { notBuilt("ApiBase.getValueAsDouble"); }
std::string getValueAsString(const std::string&, const std::string&) { notBuilt("ApiBase.getValueAsString"); }
int64_t getValueAsLong(const std::string&, const std::string&) { notBuilt("ApiBase.getValueAsLong"); }
std::string printDynamicValue(const std::string&) { notBuilt("ApiBase.printDynamicValue"); }
bool isIntAnalyseValue(const std::string&, const std::string&) { notBuilt("ApiBase.isIntAnalyseValue"); }
bool isDoubleAnalyseValue(const std::string&, const std::string&) { notBuilt("ApiBase.isDoubleAnalyseValue"); }
bool isStringAnalyseValue(const std::string&, const std::string&) { notBuilt("ApiBase.isStringAnalyseValue"); }
void setSymbolPool(const std::string&, const bp::list&, const bp::list&) { notBuilt("ApiBase.setSymbolPoolCpp"); }
void setRequireBars(int32_t, int32_t) { notBuilt("ApiBase.setRequireBarsCpp"); }
void setRequireFields(const bp::list&) { notBuilt("ApiBase.setRequireFieldsCpp"); }
void setRequireData(const std::string&, const bp::list&, const bp::list&, const bp::list&, const bp::list&) {
    notBuilt("ApiBase.setRequireDataCpp");
}
bool focusOrPositionSymbol(const std::string&, const std::string&) { notBuilt("ApiBase.focusOrPositionSymbol"); }

int64_t getClockNow() { return ryn::Clock::getInstance()->getNowMs(); }

ryn::RynOverallPosition getOverallPosition(const std::string&) { notBuilt("ApiBase.getOverallPosition"); }
bp::object getOverallPositions() { notBuilt("ApiBase.getOverallPositions"); }
std::vector<ryn::RynSymbolPosition> getSymbolPositions() { notBuilt("ApiBase.getSymbolPositions"); }
ryn::RynSymbolPosition getSymbolPosition(const std::string&, int32_t) { notBuilt("ApiBase.getSymbolPosition"); }
ryn::RynAccount getAccount(const std::string&, const std::string&) { notBuilt("ApiBase.getAccount"); }
ryn::RYN_BAR_TIMESPAN getRsponseBarType() { notBuilt("ApiBase.getRsponseBarType"); }

std::string getLoginHost() { return ryn::StaticConfigManager::getInstance()->host; }

}  // namespace API2Py
