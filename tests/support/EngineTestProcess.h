#pragma once
// What the process needs before a test makes an engine: the event names and error messages
// registered, and log lines off (several tests compare what the engine prints on standard output).
#include "event/EventNames.h"
#include "strategy/config/StaticConfigManager.h"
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

// Puts a fresh process-wide configuration in place when it goes: a start-up stores the login's
// answer (the user's limits) and the configuration text's keys there, which the next test of the
// binary would read otherwise.
struct FreshConfigurationAfterwards {
    FreshConfigurationAfterwards() = default;
    FreshConfigurationAfterwards(const FreshConfigurationAfterwards&) = delete;
    FreshConfigurationAfterwards& operator=(const FreshConfigurationAfterwards&) = delete;
    ~FreshConfigurationAfterwards() { ryn::StaticConfigManager::resetInstance(); }
};

}  // namespace kolvex3test
