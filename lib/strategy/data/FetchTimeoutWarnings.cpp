/*
 * Sends a warning to the engine for each time-out, forces a reconnect on every n-th one, and past
 * the retry limit ends the strategy. A missing engine stops the work and returns false.
 */
#include "strategy/data/FetchTimeoutWarnings.h"

#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/FetchRetryLimit.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

constexpr int32_t kFetchWarningType = 2;
constexpr int64_t kReconnectPauseMs = 3000;

}  // namespace

bool warnAfterFetchTimeout(const FetchTimeoutActions& actions, const std::string& message, int32_t timeouts) {
    const auto config = StaticConfigManager::getInstance();
    std::shared_ptr<StrategyEngineLink> engine = actions.engine();
    if (!engine) {
        KLOG_ERROR("strategy is already expired");
        return false;
    }
    engine->sendCustomMsg(message, kFetchWarningType);
    // With reconnectEveryTries at 3, time-outs 3, 6 and 9 reconnect; zero or less never
    // reconnects.
    if (config->reconnectEveryTries > 0 && timeouts % config->reconnectEveryTries == 0) {
        KLOG_ERROR("force reconnect " << actions.clientName << " after times !" << timeouts);
        actions.forceReconnect();
        actions.pauseUnlessStopped(kReconnectPauseMs);
    }
    if (fetchRetriesUsedUp(timeouts)) {
        // The engine is fetched again because it may have gone during the reconnect pause.
        engine = actions.engine();
        if (!engine) {
            KLOG_ERROR("strategy is already expired");
            return false;
        }
        const std::string quit = "Repeatedly pull data fails, force quit";
        engine->sendCustomMsg(quit, kFetchWarningType);
        sdkzif::printConsoleLine(quit);
        KLOG_ERROR(quit);
        // The exit is only requested; the function still returns true.
        engine->exitStrategy(-1, false);
    }
    return true;
}

}  // namespace ryn
