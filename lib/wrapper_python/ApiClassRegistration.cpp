/*
 * Exposes the native API to Python with Boost.Python as five classes. StrategyBase has both
 * instance and static methods. Four empty tag types give the other function groups their Python
 * class names. StaticFunctions wraps each function with translatedFunction and TextCallPolicies,
 * defines it, marks the name static, and returns itself so that additions chain.
 * registerApiClasses runs the five registrations in turn, and each bp::class_ is added to the
 * current Boost.Python scope.
 */
#include "wrapper_python/ApiClassRegistration.h"

#include <boost/python.hpp>

#include "wrapper_python/BarQueries.h"
#include "wrapper_python/CalendarQueries.h"
#include "wrapper_python/DataSession.h"
#include "wrapper_python/FieldQueries.h"
#include "wrapper_python/RunParameterFunctions.h"
#include "wrapper_python/StrategyBase.h"
#include "wrapper_python/StrategyInterfaceFunctions.h"
#include "wrapper_python/TextCallPolicies.h"
#include "wrapper_python/TranslatedCalls.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// Classes that only carry static functions.
struct GlobalBase {};
// Each tag type gets a default constructor through bp::init<>, but holds no state; its class
// exists only to group functions.
struct ApiBase {};
struct DataApiBase {};
struct InitializeParam {};

// Adds `function` as a method and turns it into a static method under the same name. A text
// result (a symbol, a server's value) reaches Python through the replacing decoding; a C++
// exception is translated inside the call.
template <typename Class>
class StaticFunctions {
public:
    // Constructing the bp::class_ creates the Python class at once; add only attaches functions to
    // it.
    explicit StaticFunctions(const char* pythonName) : class_(pythonName, bp::init<>()) {}

    template <typename Function>
    StaticFunctions& add(const char* name, Function function) {
        // def has to come before staticmethod, because Boost.Python can only make a name static
        // once it is already defined on the class.
        class_.def(name, translatedFunction(function, TextCallPolicies()));
        class_.staticmethod(name);
        // Returning itself lets the calls chain on one temporary object, which lives until the end
        // of the full expression.
        return *this;
    }

private:
    // The Boost.Python class object that every add extends.
    bp::class_<Class> class_;
};

void registerStrategyBase() {
    // These methods use translatedFunction without TextCallPolicies. init, initOld,
    // waitForShutDown and regAnalyzerCpp stay instance methods. cleanState, doterminate and
    // initApi are made static, each right after its def.
    bp::class_<StrategyBase>("StrategyBase", bp::init<>())
        .def("init", translatedFunction(&StrategyBase::init))
        .def("initOld", translatedFunction(&StrategyBase::initOld))
        .def("waitForShutDown", translatedFunction(&StrategyBase::waitForShutDown))
        .def("cleanState", translatedFunction(&StrategyBase::cleanState))
        .staticmethod("cleanState")
        .def("doterminate", translatedFunction(&StrategyBase::doterminate))
        .staticmethod("doterminate")
        .def("regAnalyzerCpp", translatedFunction(&StrategyBase::regAnalyzerCpp))
        .def("initApi", translatedFunction(&StrategyBase::initApi))
        .staticmethod("initApi");
}

void registerGlobalBase() {
    // The object is a temporary, but the Python class it built stays registered in the scope after
    // it is destroyed.
    StaticFunctions<GlobalBase>("GlobalBase")
        .add("getVersion", &getVersion)
        .add("setCustomBackTestParamCpp", &setCustomBackTestParam)
        .add("setMatchParamsCpp", &setMatchParams);
}

void registerApiBase() {
    // The Python name is the first argument of add and may differ from the C++ function's name, as
    // the names ending in Cpp show.
    StaticFunctions<ApiBase>("ApiBase")
        .add("getSymbolPool", &getSymbolPool)
        .add("setFocusSymbolsCpp", &setFocusSymbols)
        .add("getTradeDate", &getTradeDate)
        .add("setTimerCycle", &setTimerCycle)
        .add("setGroupMode", &setGroupMode)
        .add("getConfPath", &getConfPath)
        .add("isBackTest", &isBackTest)
        .add("isRealEnv", &isRealEnv)
        .add("isTradingNow", &isTradingNow)
        .add("sendCustomMsg", &sendCustomMsg)
        .add("targetPositionCpp", &targetPosition)
        .add("targetPositionAlgo", &targetPositionAlgo)
        .add("targetPercentCpp", &targetPercent)
        .add("cancelOrderCpp", &cancelOrder)
        .add("getBar", &getBar)
        .add("getBarsHistory", &getBarsHistory)
        .add("getBarsHistoryDF", &getBarsHistoryDF)
        .add("getBarsNowDF", &getBarsNowDF)
        .add("getStrategyPnL", &getStrategyPnL)
        .add("getPositionSymbols", &getPositionSymbols)
        .add("getFocusAndPositionSymbols", &getFocusAndPositionSymbols)
        .add("getValueAsDouble", &getValueAsDouble)
        .add("getValueAsString", &getValueAsString)
        .add("getValueAsLong", &getValueAsLong)
        .add("printDynamicValue", &printDynamicValue)
        .add("isIntAnalyseValue", &isIntAnalyseValue)
        .add("isDoubleAnalyseValue", &isDoubleAnalyseValue)
        .add("isStringAnalyseValue", &isStringAnalyseValue)
        .add("setSymbolPoolCpp", &setSymbolPool)
        .add("setRequireBarsCpp", &setRequireBars)
        .add("setRequireFieldsCpp", &setRequireFields)
        .add("setRequireDataCpp", &setRequireData)
        .add("focusOrPositionSymbol", &focusOrPositionSymbol)
        .add("getClockNow", &getClockNow)
        .add("getOverallPosition", &getOverallPosition)
        .add("getOverallPositions", &getOverallPositions)
        .add("getSymbolPositions", &getSymbolPositions)
        .add("getSymbolPosition", &getSymbolPosition)
        .add("getAccount", &getAccount)
        .add("getRsponseBarType", &getRsponseBarType)
        .add("getLoginHost", &getLoginHost);
}

void registerDataApiBase() {
    // Each name becomes DataApiBase.name in Python; error_code_to_msg is exposed under that name
    // while the C++ function is errorCodeToMsg.
    StaticFunctions<DataApiBase>("DataApiBase")
        .add("initialize", &initialize)
        .add("release", &release)
        .add("setLogLevel", &setLogLevel)
        .add("getRefData", &getRefData)
        .add("getPrevTradeDate", &getPrevTradeDate)
        .add("getNextTradeDate", &getNextTradeDate)
        .add("getTradeDates", &getTradeDates)
        .add("getPrevTradeDates", &getPrevTradeDates)
        .add("getTradeDayInterval", &getTradeDayInterval)
        .add("getFieldsOneDay", &getFieldsOneDay)
        .add("getFieldsRangeDays", &getFieldsRangeDays)
        .add("getFieldsCountDays", &getFieldsCountDays)
        .add("getStockFinFields", &getStockFinFields)
        .add("getTradingCodes", &getTradingCodes)
        .add("getContinuousSymbol", &getContinuousSymbol)
        .add("getAppointedSymbols", &getAppointedSymbols)
        .add("getSeconds2NextStartTime", &getSeconds2NextStartTime)
        .add("getSeconds2NextCloseTime", &getSeconds2NextCloseTime)
        .add("isSuspend", &isSuspend)
        .add("isST", &isST)
        .add("isListed", &isListed)
        .add("getTradeDayBars", &getTradeDayBars)
        .add("getTradeDayBarsDF", &getTradeDayBarsDF)
        .add("getRangeDaysBars", &getRangeDaysBars)
        .add("getRangeDaysBarsDF", &getRangeDaysBarsDF)
        .add("getCountDaysBarsDF", &getCountDaysBarsDF)
        .add("getPrevTradeDateBySymbol", &getPrevTradeDateBySymbol)
        .add("getTradeDayQuotes", &getTradeDayQuotes)
        .add("getTradeDayQuotesDF", &getTradeDayQuotesDF)
        .add("setSymbolField", &setSymbolField)
        .add("setSymbolFieldNone", &setSymbolFieldNone)
        .add("setCustomField", &setCustomField)
        .add("saveCustomField", &saveCustomField)
        .add("getExchangeRate", &getExchangeRate)
        .add("getTableFieldOneDay", &getTableFieldOneDay)
        .add("getTableFieldRangeDays", &getTableFieldRangeDays)
        .add("getTableFieldCountDays", &getTableFieldCountDays)
        // The same query under a second name.
        .add("getTableField", &getTableFieldRangeDays)
        .add("getFieldDataType", &getFieldDataType)
        .add("getLastTradingDate", &getLastTradingDate)
        .add("isTradingDate", &isTradingDate)
        .add("processAdjusting", &processAdjusting)
        .add("error_code_to_msg", &errorCodeToMsg);
}

void registerInitParam() {
    // Python sees this class as init_param, while its C++ tag type is InitializeParam.
    StaticFunctions<InitializeParam>("init_param")
        .add("setPreMarketTime", &setPreMarketTime)
        .add("setClosingTime", &setClosingTime)
        .add("getPreMarketTime", &getPreMarketTime)
        .add("getClosingTime", &getClosingTime)
        .add("setCommission", &setCommission)
        .add("getCommission", &getCommission)
        .add("setBTStartDate", &setBTStartDate)
        .add("getBTStartDate", &getBTStartDate)
        .add("setBTEndDate", &setBTEndDate)
        .add("getBTEndDate", &getBTEndDate)
        .add("setBTCash", &setBTCash)
        .add("getBTCash", &getBTCash)
        .add("setSymbols", &setSymbols)
        .add("getSymbols", &getSymbols)
        .add("setSymbolSets", &setSymbolSets)
        .add("getSymbolSets", &getSymbolSets)
        .add("setMatchInterval", &setMatchInterval)
        .add("setMatchTimeRanges", &setMatchTimeRanges)
        .add("getMatchInterval", &getMatchInterval)
        .add("getMatchTimeRanges", &getMatchTimeRanges)
        .add("setBTSlippage", &setBTSlippage)
        .add("getBTSlippage", &getBTSlippage)
        .add("setMatchPeriod", &setMatchPeriod)
        .add("getMatchPeriod", &getMatchPeriod)
        .add("setAlgrParam", &setAlgrParam)
        .add("getAlgrParam", &getAlgrParam)
        .add("getHost", &getHost)
        .add("getPort", &getPort)
        .add("getUser", &getUser);
}

}  // namespace

// Registers the classes in this order; each call adds exactly one Python class.
void registerApiClasses() {
    registerStrategyBase();
    registerGlobalBase();
    registerApiBase();
    registerDataApiBase();
    registerInitParam();
}

}  // namespace API2Py
