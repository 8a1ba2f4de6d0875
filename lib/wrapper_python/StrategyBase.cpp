#include "wrapper_python/StrategyBase.h"

#include <functional>

#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "records/algo/ExternalStrategyExit.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "util/TC_Logger.h"
#include "wrapper_python/CtrlCExit.h"
#include "wrapper_python/EngineAccess.h"
#include "wrapper_python/GilGuards.h"
#include "wrapper_python/PythonCallError.h"

namespace API2Py {

namespace {

using StartUp = std::function<int32_t(ryn::StrategyProxyPython&)>;

// The engine's start-up runs without the interpreter lock; the bridge takes it for the
// strategy's own callbacks ("onInitialize"). A Python error raised by one of them ends the
// start-up: the engine is terminated and the same exception is raised to the caller. Other
// exceptions (such as "config is empty!") pass through unchanged; the engine has stopped what it
// had started.
int32_t runStartUp(ryn::StrategyProxyPython& current, const StartUp& startUp) {
    try {
        GilReleased released;
        return startUp(current);
    } catch (const PythonCallError& error) {
        KLOG_ERROR("strategy callback failed during start-up:\n" << error.describe());
        current.terminate(ryn::ENO_STRATEGY_RUN_ANALYZER_EXCEPTION);
        error.restore();
        boost::python::throw_error_already_set();
    }
    return 0;  // not reached: throw_error_already_set throws
}

// A start-up that returned a code: the strategy is told (not in Python: the engine never became
// ready) and the engine terminated. A start-up that failed before it started anything (no
// configuration file) leaves the engine startable, its registrations kept.
void endFailedStart(ryn::StrategyProxyPython& current, int32_t code) {
    algo::ExternalStrategyExit exitRecord;
    exitRecord.code = code;
    exitRecord.msg = "StrategyProxyPython init fail";
    current.notifyTerminate(exitRecord);
    if (current.hasStartedServices()) current.terminate(0);
    KLOG_ERROR("init fail ret:" << code);
}

// A terminated engine cannot run again: its threads, clients and tables are gone for good, and
// a start on it would connect anew without a loop to serve the connections. Only cleanState
// gives a fresh engine, so the start is refused before anything is opened.
void refuseEndedEngine(const ryn::StrategyProxyPython& current) {
    if (current.isTerminated()) {
        throw ryn::StrategyException(
            "the strategy engine has ended and cannot be started again: call StrategyBase.cleanState() first");
    }
}

// An engine that no start-up started has nothing that could end its loop: no connection, no
// timer and no Ctrl-C handler would ever queue an event. Its loop is refused at once instead of
// waiting until the process is killed. An engine that ran, or that a failed start or
// doterminate(True) ended, is terminated: its loop returns at once.
void refuseUnstartedEngine(const ryn::StrategyProxyPython& current) {
    if (!current.hasStartedServices() && !current.isTerminated()) {
        throw ryn::StrategyException(
            "no strategy engine was started, so there is no run to wait for: call waitForShutDown after init or "
            "initOld succeeded");
    }
}

}  // namespace

// The engine this object registered its callbacks with must still be the process's engine:
// after cleanState the new engine knows nothing of the object, and a start would run a strategy
// that receives nothing.
void StrategyBase::refuseReplacedEngine(const ryn::StrategyProxyPython& current) const {
    if (registeredWith_.has_value() && registeredWith_->lock().get() != &current) {
        throw ryn::StrategyException(
            "this strategy object belongs to an engine that StrategyBase.cleanState() replaced and cannot be "
            "started: create a new StrategyBase");
    }
}

int32_t StrategyBase::start(const StartUp& startUp) {
    const std::shared_ptr<ryn::StrategyProxyPython> current = engine();
    refuseReplacedEngine(*current);
    refuseEndedEngine(*current);
    ryn::StaticConfigManager::getInstance()->init();
    const int32_t code = runStartUp(*current, startUp);
    if (code != 0) {
        endFailedStart(*current, code);
        return code;
    }
    armCtrlCExit();
    initialised_ = true;
    return 0;
}

// A failed start raises the English message of its code.
int32_t StrategyBase::init(const std::string& directory, const std::string& jsonText) {
    if (initialised_) {
        return 0;
    }
    const int32_t code =
        start([&](ryn::StrategyProxyPython& current) { return current.initByConfig(directory, jsonText); });
    if (code != 0) {
        throw ryn::StrategyException(ryn::errorCodeToMsg(code));
    }
    return 0;
}

// A failed start returns its code (60001 for a missing file).
int32_t StrategyBase::initOld(const std::string& path) {
    if (initialised_) {
        return 0;
    }
    return start([&](ryn::StrategyProxyPython& current) { return current.init(path); });
}

// The loop runs without the interpreter lock; the bridge takes it for each callback. A Python
// error raised by a callback ends the run: it is logged with its traceback, the engine is
// terminated, and the same exception is raised here.
int32_t StrategyBase::waitForShutDown() {
    const std::shared_ptr<ryn::StrategyProxyPython> current = engine();
    refuseUnstartedEngine(*current);
    int32_t result = 0;
    try {
        GilReleased released;
        result = current->waitForShutdown();
    } catch (const PythonCallError& error) {
        endRun();
        KLOG_ERROR("strategy callback failed, the run ends:\n" << error.describe());
        current->terminate(ryn::ENO_STRATEGY_RUN_ANALYZER_EXCEPTION);
        error.restore();
        boost::python::throw_error_already_set();
    }
    endRun();
    return result;
}

// The object may be started again; Ctrl-C is the interpreter's again.
void StrategyBase::endRun() {
    initialised_ = false;
    disarmCtrlCExit();
}

// Each replacement happens only where an instance exists; holders of the old ones keep them
// until they let go.
void StrategyBase::cleanState() {
    ryn::StaticConfigManager::resetInstance();
    ryn::StrategyProxyPython::resetInstance();
    ryn::DataManager::resetInstance();
}

void StrategyBase::doterminate(bool immediately) { engine()->exitStrategy(0, immediately); }

void StrategyBase::regAnalyzerCpp(const std::string& callbackName, const std::string& analyzerName,
                                  const boost::python::object& analyzer, const boost::python::object& function) {
    const std::shared_ptr<ryn::StrategyProxyPython> current = engine();
    current->regAnalyzer(callbackName, analyzerName, analyzer, function);
    registeredWith_ = current;
}

void StrategyBase::initApi(const std::string& analyzerName, const boost::python::object& api) {
    engine()->initApi(analyzerName, api);
}

}  // namespace API2Py
