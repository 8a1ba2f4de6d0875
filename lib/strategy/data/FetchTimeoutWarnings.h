#pragma once
// What a data client does after one more timed-out fetch of its day-by-day preparation: it warns
// the strategy server, forces its connection to reconnect every few time-outs (then pauses), and
// past the configured retry count asks the engine to end the strategy. The fetch loop itself
// goes on until the client is stopped; the exit reaches it through the engine's termination.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "strategy/data/StrategyEngineLink.h"

namespace ryn {

struct FetchTimeoutActions {
    // The engine, or an empty pointer when it is gone.
    std::function<std::shared_ptr<StrategyEngineLink>()> engine;
    // Forces the client to reconnect, the close it causes marked as the client's own.
    std::function<void()> forceReconnect;
    // Sleeps unless stopped first.
    std::function<void(int64_t milliseconds)> pauseUnlessStopped;
    // Names the client in the reconnect line ("barproxy", "dataproxy").
    std::string clientName;
};

// `timeouts` counts this one. False when the engine is gone (logged), true otherwise.
bool warnAfterFetchTimeout(const FetchTimeoutActions& actions, const std::string& message, int32_t timeouts);

}  // namespace ryn
