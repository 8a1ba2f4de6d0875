#pragma once
// What the bar-host client asks of the data manager that owns it: the engine (to warn the
// strategy server and to end the strategy), the strategies' symbol pools and the bar intervals
// the strategies require. The data manager implements it; the client keeps a reference to its
// owner, which outlives it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/algo/BarInterval.h"
#include "strategy/data/StrategyEngineLink.h"

namespace ryn {

class BarClientOwner {
public:
    virtual ~BarClientOwner() = default;

    // The engine, or an empty pointer when it is gone or was never registered.
    virtual std::shared_ptr<StrategyEngineLink> getStrategyProxy() const = 0;

    // The trade markets of every configured strategy's symbol pool.
    virtual std::vector<std::string> getPoolTradeMarkets() = 0;
    // The symbols whose bars the preparation stores, ascending, without duplicates: every symbol
    // of the strategies' pools with the members of their symbol sets (in a back-test every code
    // that ever belonged to them), each known to the reference data.
    virtual std::vector<std::string> getPreparationSymbols() = 0;
    // The configuration's trade markets.
    virtual std::vector<std::string> getTradeMarkets() = 0;

    // A copy of the required bar intervals, sorted by span.
    virtual std::vector<algo::BarInterval> getRequireBars() = 0;
    // Requires `count` trading days of the bar type and interval (the larger count is kept for
    // an interval already required).
    virtual void addBarInterval(int32_t barType, int32_t interval, int32_t count) = 0;
};

}  // namespace ryn
