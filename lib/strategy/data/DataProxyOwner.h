#pragma once
// What the data-host client asks of the data manager that owns it: the engine (to warn the
// strategy server and to end the strategy) and the strategies' symbol pools. The data manager
// implements it (with the same operations as BarClientOwner, so one override serves both); the
// client keeps a reference to its owner, which outlives it.
#include <memory>
#include <string>
#include <vector>

#include "strategy/data/StrategyEngineLink.h"

namespace ryn {

class DataProxyOwner {
public:
    virtual ~DataProxyOwner() = default;

    // The engine, or an empty pointer when it is gone or was never registered.
    virtual std::shared_ptr<StrategyEngineLink> getStrategyProxy() const = 0;

    // Every symbol of the strategies' pools with the members of their symbol sets, ascending,
    // without duplicates.
    virtual std::vector<std::string> getAllPoolSymbols() = 0;
};

}  // namespace ryn
