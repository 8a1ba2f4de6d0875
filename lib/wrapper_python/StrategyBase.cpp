#include "wrapper_python/StrategyBase.h"

#include "common/ENO.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "util/TC_Logger.h"
#include "wrapper_python/CtrlCExit.h"
#include "wrapper_python/EngineAccess.h"
#include "wrapper_python/GilGuards.h"
#include "wrapper_python/NotBuilt.h"
#include "wrapper_python/PythonCallError.h"

namespace API2Py {

int32_t StrategyBase::init(const std::string&, const std::string&) { notBuilt("StrategyBase.init"); }

int32_t StrategyBase::initOld(const std::string&) { notBuilt("StrategyBase.initOld"); }

// The loop runs without the interpreter lock; the bridge takes it for each callback. A Python
// error raised by a callback ends the run: it is logged with its traceback, the engine is
// terminated, and the same exception is raised here.
int32_t StrategyBase::waitForShutDown() {
    const std::shared_ptr<ryn::StrategyProxyPython> current = engine();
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
    engine()->regAnalyzer(callbackName, analyzerName, analyzer, function);
}

void StrategyBase::initApi(const std::string& analyzerName, const boost::python::object& api) {
    engine()->initApi(analyzerName, api);
}

}  // namespace API2Py
