#pragma once
// What the process needs before a test makes an engine: the event names and error messages
// registered, and log lines off (several tests compare what the engine prints on standard output).
#include "event/EventNames.h"
#include "strategy/data/DataManager.h"
#include "util/TC_Logger.h"

namespace kolvex3test {

inline void prepareEngineProcess() {
    ryn::initEventNamesAndErrorMessages();
    sdkzif::globalLogger().setLogLevel("NONE");
}

// The same with a new data manager, so that nothing an earlier test of the binary stored in it
// (focus symbols, results, positions) is seen.
inline void prepareEngineProcessWithFreshDataManager() {
    prepareEngineProcess();
    ryn::DataManager::resetInstance();
}

}  // namespace kolvex3test
