#pragma once
// What the data-host client asks of the data manager that owns it: the engine (to warn the
// strategy server and to end the strategy), the strategies' symbol pools, how far back the
// required bars reach, and whether the stand-alone data interface runs. The data manager
// implements it (with the same operations as BarClientOwner, so one override serves both); the
// client keeps a reference to its owner, which outlives it.
#include <cstdint>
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

    // The symbols whose fields the preparation stores, ascending, without duplicates: every
    // symbol of the strategies' pools with the members of their symbol sets (in a back-test every
    // code that ever belonged to them), each known to the reference data.
    virtual std::vector<std::string> getPreparationSymbols() = 0;
    // The trade markets of every configured strategy's symbol pool.
    virtual std::vector<std::string> getPoolTradeMarkets() = 0;
    // The largest number of trading days that a required bar series reaches back.
    virtual int32_t getPrepareCount() = 0;
    // True in the stand-alone data interface, where a field query fetches what the local store
    // lacks (a strategy's fields are prepared day by day instead).
    virtual bool isDataInterfaceMode() const = 0;
};

}  // namespace ryn
