#include "wrapper_python/EngineAccess.h"

#include <atomic>

#include <boost/python.hpp>

#include "wrapper_python/CtrlCExit.h"
#include "wrapper_python/DataSessionStart.h"
#include "wrapper_python/TranslatedCalls.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// Set once an engine was asked for, so that the exit hook does not create one.
std::atomic<bool> engineCreated{false};

void releaseEngineAtExit() {
    disarmCtrlCExit();
    if (ryn::data::isSessionStarted()) {
        ryn::data::release();
    }
    if (!engineCreated.load()) {
        return;
    }
    const std::shared_ptr<ryn::StrategyProxyPython> current = engine();
    if (current->isInited() && !current->isTerminated()) {
        current->terminate(0);
    }
    current->resetAnalyzers();
}

}  // namespace

std::shared_ptr<ryn::StrategyProxyPython> engine() {
    engineCreated.store(true);
    return ryn::StrategyProxyPython::getInstance();
}

void registerExitHook() {
    bp::import("atexit").attr("register")(translatedFunction(&releaseEngineAtExit));
}

}  // namespace API2Py
