#pragma once
// What the process needs while a test makes engines: the event names and error messages
// registered, and log lines off (several tests compare what the engine prints on standard output)
// until it goes, when the logger has its level back. A test that must not see what an earlier
// test of the binary stored in the data manager (focus symbols, results, positions) also calls
// ryn::DataManager::resetInstance().
#include "event/EventNames.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/ScopedLogLevel.h"

namespace kolvex3test {

class EngineTestProcess {
public:
    EngineTestProcess() { ryn::initEventNamesAndErrorMessages(); }

private:
    const ScopedLogLevel _quiet{"NONE"};
};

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
