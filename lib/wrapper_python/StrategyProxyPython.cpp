/*
 * Routes engine callbacks to Python analyzers that register functions under canonical callback
 * names. Most callbacks take the bridge lock, copy the matching registrations, and call each
 * function with its analyzer and at most one freshly converted argument. Some callbacks widen an
 * analyzer's public surface for their duration by aliasing its mangled "_AnalyzerApi__" methods,
 * then delete the aliases afterwards. onInitialize ends by making every API object's order and
 * data functions public for the rest of the run. A failing Python call throws PythonCallError,
 * which ends the walk at that analyzer. The Python references in the tables are released only
 * while the interpreter lock is held.
 */
#include "wrapper_python/StrategyProxyPython.h"

#include <mutex>
#include <set>

#include "common/DateUtil.h"
#include "common/StrategyException.h"
#include "records/RynStrategyExitInfo.h"
#include "records/StrategyExitText.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "util/TC_Logger.h"
#include "wrapper_python/BridgeSection.h"
#include "wrapper_python/GilGuards.h"
#include "wrapper_python/PythonCallError.h"

namespace ryn {
namespace {

namespace bp = boost::python;

// Python stores a double-underscore attribute defined in a class named AnalyzerApi under this
// mangled prefix. For example, "__targetPosition" becomes "_AnalyzerApi__targetPosition".
const char* const kAnalyzerApiPrefix = "_AnalyzerApi__";

// Maps both spellings of each callback to the camelCase one, so that "on_tick" and "onTick" both
// yield "onTick". The nine pairs give 18 keys. A registration under either spelling lands in the
// same slot, and the later one replaces the earlier.
std::unordered_map<std::string, std::string> callbackAliases() {
    std::unordered_map<std::string, std::string> aliases;
    const char* const pairs[][2] = {
        {"onInitialize", "on_initialize"}, {"onBeforeMarketOpen", "on_before_market_open"},
        {"onTick", "on_tick"},             {"onFirstTick", "on_first_tick"},
        {"onBar", "on_bar"},               {"onHandleData", "on_handle_data"},
        {"onTerminate", "on_terminate"},   {"onTimer", "on_timer"},
        {"onOrderUpdate", "on_order_update"}};
    for (const auto& pair : pairs) {
        aliases[pair[0]] = pair[0];
        aliases[pair[1]] = pair[0];
    }
    return aliases;
}

// Raises the interpreter's pending error as a PythonCallError when `ok` is false.
void checkPython(bool ok) {
    if (!ok) {
        throw API2Py::PythonCallError::fetchPending();
    }
}

// function(analyzer) or function(analyzer, argument); the result is discarded.
void callPython(const bp::object& function, const bp::object& analyzer, const bp::object* argument) {
    // The second slot is read only when nargs is 2. PY_VECTORCALL_ARGUMENTS_OFFSET is not passed,
    // so the callee may not write into this array.
    PyObject* arguments[2] = {analyzer.ptr(), argument != nullptr ? argument->ptr() : nullptr};
    PyObject* result = PyObject_Vectorcall(function.ptr(), arguments, argument != nullptr ? 2 : 1, nullptr);
    checkPython(result != nullptr);
    // The new reference to the discarded result is released here; this line is reached only when
    // the result is non-null.
    Py_DECREF(result);
}

// Makes each "_AnalyzerApi__<name>" method of the object public as <name>.
void bindPublic(const bp::object& target, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // Reading the attribute through the instance yields a bound method, and storing it on the
        // instance makes the public name resolve to it.
        PyObject* method = PyObject_GetAttrString(target.ptr(), (std::string(kAnalyzerApiPrefix) + name).c_str());
        checkPython(method != nullptr);
        const int stored = PyObject_SetAttrString(target.ptr(), name, method);
        // The attribute holds its own reference once it is set. The local one is released before
        // the status is checked, so it does not leak if the set fails.
        Py_DECREF(method);
        checkPython(stored == 0);
    }
}

void removePublic(const bp::object& target, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // Deleting a name that is not set on the object raises AttributeError, which is thrown as
        // PythonCallError.
        checkPython(PyObject_DelAttrString(target.ptr(), name) == 0);
    }
}

}  // namespace

struct StrategyProxyPython::PythonTables {
    // Maps analyzer name to its API object; a second initApi under the same name replaces the
    // first.
    std::unordered_map<std::string, bp::object> apiObjects;
    // canonical callback -> analyzer name -> (analyzer, function)
    std::unordered_map<std::string, std::unordered_map<std::string, std::pair<bp::object, bp::object>>> callbacks;
};

// _tables must be non-null for every table access; resetAnalyzers replaces it rather than emptying
// it.
StrategyProxyPython::StrategyProxyPython() : _aliases(callbackAliases()), _tables(new PythonTables()) {}

StrategyProxyPython::~StrategyProxyPython() {
    stopCallersBeforeDestruction();
    if (!Py_IsInitialized()) {
        // The interpreter is gone: its objects may not be touched any more.
        static_cast<void>(_tables.release());
        return;
    }
    // Destroying the bp::objects in the tables decrements Python reference counts, which requires
    // the interpreter lock.
    API2Py::GilHeld gil;
    _tables.reset();
}

void StrategyProxyPython::initApi(const std::string& analyzerName, const bp::object& api) {
    {
        API2Py::BridgeSection section(_bridgeLock);
        // The inner scope releases the bridge lock before the engine's own registration below.
        _tables->apiObjects[analyzerName] = api;
    }
    // The engine's own settings of the analyzer: its timer period and its group mode.
    StrategyProxy::regAnalyzer(analyzerName);
}

void StrategyProxyPython::regAnalyzer(const std::string& callbackName, const std::string& analyzerName,
                                      const bp::object& analyzer, const bp::object& function) {
    API2Py::BridgeSection section(_bridgeLock);
    const auto alias = _aliases.find(callbackName);
    // An unknown callback name is dropped silently, with no log and no error.
    if (alias == _aliases.end()) {
        return;
    }
    _tables->callbacks[alias->second][analyzerName] = std::make_pair(analyzer, function);
}

void StrategyProxyPython::resetAnalyzers() {
    if (!Py_IsInitialized()) {
        return;
    }
    API2Py::GilHeld gil;
    // The old tables are swapped out and destroyed at the end of this scope, while the GIL is
    // still held. Snapshots taken by registrationsOf keep their own references, so a walk in
    // progress is unaffected.
    std::unique_ptr<PythonTables> previous(new PythonTables());
    previous.swap(_tables);
}

std::vector<StrategyProxyPython::Registration> StrategyProxyPython::registrationsOf(const std::string& callback) {
    std::vector<Registration> registrations;
    const auto found = _tables->callbacks.find(callback);
    if (found == _tables->callbacks.end()) {
        return registrations;
    }
    // Iteration follows the unordered_map, so the order in which analyzers receive a callback is
    // unspecified. An unknown callback gives an empty vector.
    for (const auto& entry : found->second) {
        registrations.push_back(Registration{entry.first, entry.second.first, entry.second.second});
    }
    return registrations;
}

bool StrategyProxyPython::findRegistration(const std::string& callback, const std::string& analyzerName,
                                           Registration& found) {
    const auto byCallback = _tables->callbacks.find(callback);
    if (byCallback == _tables->callbacks.end()) {
        // On a false result, `found` is left as the caller passed it.
        return false;
    }
    const auto byName = byCallback->second.find(analyzerName);
    if (byName == byCallback->second.end()) {
        return false;
    }
    found = Registration{byName->first, byName->second.first, byName->second.second};
    return true;
}

int32_t StrategyProxyPython::onInit() {
    KLOG_INFO("on init python strategy..");
    return 0;
}

void StrategyProxyPython::onInitialize() {
    API2Py::BridgeSection section(_bridgeLock);
    for (const Registration& registration : registrationsOf("onInitialize")) {
        // The setters are public only while on_initialize runs. If the call throws, the removal
        // below is skipped and the remaining analyzers are not initialised.
        bindPublic(registration.analyzer, {"setFocusSymbols", "setRequireBars", "setRequireFields", "setSymbolPool",
                                           "setRequireData", "set_vwap_algrithm"});
        callPython(registration.function, registration.analyzer, nullptr);
        removePublic(registration.analyzer,
                     {"setRequireBars", "setRequireFields", "setSymbolPool", "setRequireData", "set_vwap_algrithm"});
        // Setting init_time to False marks the analyzer as past its initialisation.
        checkPython(PyObject_SetAttrString(registration.analyzer.ptr(), "init_time", Py_False) == 0);
    }
    // What the strategy set for algorithmic orders is fixed for the whole run now.
    const AlgoParam algoParam = StaticConfigManager::getInstance()->getAlgoParam();
    // The first argument is passed as an empty string.
    setAlgoParam("", algoParam.on, algoParam.time_span, algoParam.avg_count, algoParam.end_time);
    prepareApiObjects();
}

void StrategyProxyPython::prepareApiObjects() {
    // Copies the map into a vector whose elements hold their own references, so the walk does not
    // read the table while it runs. If setSymbolPool throws for one analyzer, the API objects
    // after it are not made public.
    const std::vector<std::pair<std::string, bp::object>> apiObjects(_tables->apiObjects.begin(),
                                                                      _tables->apiObjects.end());
    const auto config = StaticConfigManager::getInstance();
    for (const auto& [analyzerName, api] : apiObjects) {
        // The pool the run parameters hold for the analyzer is checked now, before its order and
        // data functions become public: a blank or unknown pool fails the start-up.
        DataManager::getInstance()->setSymbolPool(config->getSymbolSets(analyzerName), config->getSymbols(analyzerName),
                                                  analyzerName);
        bindPublic(api, {"targetPosition", "targetPercent", "target_position", "target_percent", "getFieldsOneDay",
                         "getFieldsRangeDays", "getFieldsCountDays", "getStockFinFields", "getBarsHistory",
                         "get_bars_history", "get_value_field", "get_table_field", "get_finance_field",
                         "getTableFieldOneDay", "getTableFieldRangeDays", "getTableFieldCountDays"});
    }
}

void StrategyProxyPython::onTerminate() { resetAnalyzers(); }

void StrategyProxyPython::dispatchMarketData(const std::string& callback, const std::string& symbol,
                                             const std::function<bp::object()>& makeValue) {
    API2Py::BridgeSection section(_bridgeLock);
    const std::shared_ptr<DataManager> manager = DataManager::getInstance();
    for (const Registration& registration : registrationsOf(callback)) {
        // A long position in the symbol is checked without regard to the analyzer, so a held
        // symbol reaches every registered analyzer.
        if (manager->isFocusSymbol(registration.analyzerName, symbol) || manager->hasLongPosition(symbol)) {
            // Converting inside the condition means no record is built when no analyzer matches,
            // and each analyzer gets its own Python object.
            const bp::object value = makeValue();
            callPython(registration.function, registration.analyzer, &value);
        }
    }
}

void StrategyProxyPython::onProcessQuote(const algo::Quote& quote) {
    dispatchMarketData("onTick", quote.symbol, [&quote] { return bp::object(DataManager::toRynQuote(quote)); });
}

void StrategyProxyPython::onProcessFirstQuote(const algo::Quote& quote) {
    dispatchMarketData("onFirstTick", quote.symbol, [&quote] { return bp::object(DataManager::toRynQuote(quote)); });
}

void StrategyProxyPython::onProcessKBar(const algo::KBar& bar) {
    dispatchMarketData("onBar", bar.symbol, [&bar] { return bp::object(DataManager::toRynBar(bar)); });
}

void StrategyProxyPython::callGroupEnd(const Registration& registration, int64_t groupTimeMs) {
    // get_bars_now is public only for this call; if the call throws, the removal is skipped.
    bindPublic(registration.analyzer, {"get_bars_now"});
    const bp::object time(groupTimeMs);
    callPython(registration.function, registration.analyzer, &time);
    removePublic(registration.analyzer, {"get_bars_now"});
}

void StrategyProxyPython::onProcessQuoteGroupEnd(int64_t groupTimeMs, const std::string& analyzerName) {
    KLOG_DEBUG("StrategyProxyCPlus onProcessQuoteGroupEnd|" << DateUtil::msToStamp(groupTimeMs)
                                                            << "|matchAnalyzer=" << analyzerName);
    API2Py::BridgeSection section(_bridgeLock);
    // An empty name broadcasts to every onHandleData analyzer that is in group mode. A named
    // analyzer is called without checking isInGroupMode.
    if (analyzerName.empty()) {
        for (const Registration& registration : registrationsOf("onHandleData")) {
            if (isInGroupMode(registration.analyzerName)) {
                callGroupEnd(registration, groupTimeMs);
            }
        }
        return;
    }
    Registration registration;
    if (!findRegistration("onHandleData", analyzerName, registration)) {
        KLOG_ERROR("StrategyPython onProcessQuoteGroupEnd not found!|" << DateUtil::msToStamp(groupTimeMs)
                                                                       << "|matchAnalyzer=" << analyzerName);
        return;
    }
    callGroupEnd(registration, groupTimeMs);
}

int32_t StrategyProxyPython::onProcessLocalTimerEvent(const algo::AnalyzerTimer& timer) {
    KLOG_DEBUG("StrategyProxyCPlus onProcessLocalTimerEvent");
    API2Py::BridgeSection section(_bridgeLock);
    Registration registration;
    // An analyzer with no onTimer registration is skipped silently, and the result is 0 in every
    // case.
    if (findRegistration("onTimer", timer.analyzerName, registration)) {
        callPython(registration.function, registration.analyzer, nullptr);
    }
    return 0;
}

int32_t StrategyProxyPython::onProcessStrategyInitInfo(const algo::StrategyInitInfo& initInfo) {
    API2Py::BridgeSection section(_bridgeLock);
    std::set<std::string> listed;
    for (const auto& entry : initInfo.strategyInfo.dynamicParam.analyzerParams) {
        listed.insert(entry.first);
    }
    // Every name given to initApi must appear among the run's analyzer parameters; extra
    // parameters are allowed. When several names are missing, which one is reported depends on the
    // unordered iteration.
    for (const auto& entry : _tables->apiObjects) {
        if (listed.count(entry.first) == 0) {
            throw StrategyException("strategy name not found: '" + entry.first + "', init strategy failed!");
        }
    }
    KLOG_INFO("[success]**********init strategy success.*****************");
    return 0;
}

int32_t StrategyProxyPython::onOrderUpdate(const RynOrderUpdate& update) {
    KLOG_DEBUG("StrategyProxyCPlus onOrderUpdate !subStrategyName=" << update.subStrategyName);
    API2Py::BridgeSection section(_bridgeLock);
    std::vector<Registration> receivers;
    // An empty sub-strategy name broadcasts the update. A named one reaches only that analyzer, or
    // no analyzer if it has no onOrderUpdate registration.
    if (update.subStrategyName.empty()) {
        receivers = registrationsOf("onOrderUpdate");
    } else {
        Registration registration;
        if (findRegistration("onOrderUpdate", update.subStrategyName, registration)) {
            receivers.push_back(registration);
        }
    }
    for (const Registration& registration : receivers) {
        // The update is converted afresh inside the loop, once per receiver.
        const bp::object value(update);
        callPython(registration.function, registration.analyzer, &value);
    }
    return 0;
}

void StrategyProxyPython::onStrategyExit(const algo::ExternalStrategyExit& exitRecord) {
    API2Py::BridgeSection section(_bridgeLock);
    KLOG_INFO("StrategyProxyPython onStrategyExit");
    notifyTerminate(exitRecord);
}

void StrategyProxyPython::notifyTerminate(const algo::ExternalStrategyExit& exitRecord) {
    KLOG_INFO("notifyTerminate onStrategyExit!exitInfo=" << strategyExitText(exitRecord));
    if (!isInited()) {
        return;
    }
    RynStrategyExitInfo exitInfo;
    exitInfo.code = exitRecord.code;
    exitInfo.msg = exitRecord.msg;
    // Outside backtests only code and msg are set; the other fields keep the values
    // RynStrategyExitInfo is constructed with.
    if (isBackTest()) {
        const RynBackTestResult totals = DataManager::getInstance()->getRynBackTestResult();
        exitInfo.backTestId = totals.backTestId;
        exitInfo.annualizedReturn = totals.annualizedReturn;
        exitInfo.maximumDrawdown = totals.maximumDrawdown;
        exitInfo.sharpeRatio = totals.sharpeRatio;
        exitInfo.dayCount = totals.dayCount;
        exitInfo.volatility = totals.volatility;
        exitInfo.strategyReturn = totals.strategyReturn;
        exitInfo.urAsset = totals.urAsset;
        exitInfo.quoteCount = totals.quoteCount;
        exitInfo.costTime = totals.costTime;
        exitInfo.winRatio = totals.winRatio;
    }
    // The interpreter lock is taken here before any Python object is built; the conversions and
    // calls below need it.
    API2Py::GilHeld gil;
    for (const Registration& registration : registrationsOf("onTerminate")) {
        const bp::object value(exitInfo);
        callPython(registration.function, registration.analyzer, &value);
    }
}

void StrategyProxyPython::onBeforeMarketOpen(int32_t tradeDate) {
    API2Py::BridgeSection section(_bridgeLock);
    for (const Registration& registration : registrationsOf("onBeforeMarketOpen")) {
        // The focus setters are public only during on_before_market_open.
        bindPublic(registration.analyzer, {"set_focus_symbols", "setFocusSymbols"});
        const bp::object date(tradeDate);
        callPython(registration.function, registration.analyzer, &date);
        removePublic(registration.analyzer, {"set_focus_symbols", "setFocusSymbols"});
        // After the first call, cancelOrder and cancel_order stay public for the rest of the run;
        // later days only set them again.
        bindPublic(registration.analyzer, {"cancelOrder", "cancel_order"});
    }
}

}  // namespace ryn
