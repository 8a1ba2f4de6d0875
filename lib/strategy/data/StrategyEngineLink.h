#pragma once
// What the market-data services need of the strategy engine. The engine lives above the data
// services, so they never name it: the data manager keeps a weak reference to this interface,
// which the engine implements and registers during its data preparation. When the engine is
// gone the reference is empty, and the data services log and carry on without it.
#include <cstdint>
#include <set>
#include <string>

#include "records/algo/StrategyDataSetRsp.h"

namespace ryn {

class StrategyEngineLink {
public:
    virtual ~StrategyEngineLink() = default;

    // Ends the strategy with `code`: at once when `immediately`, otherwise through the engine's
    // exit event, so the strategy is told before the engine terminates.
    virtual void exitStrategy(int32_t code, bool immediately) = 0;

    // Sends a custom message (event 1007) of the given type to the strategy server.
    virtual void sendCustomMsg(const std::string& text, int32_t type) = 0;

    // The engine's current trade date (yyyymmdd).
    virtual int32_t getTradeDate() const = 0;

    // Registers the strategy's symbol pool with the strategy server (request 685) and fills
    // `reply` with the resolved sets, symbols and trade markets: 0, or the request's error code.
    // An engine that cannot register pools answers ENO_DO_NOT_SUPPORT (9).
    virtual int32_t setStrategyData(const std::set<std::string>& symbolSets, const std::set<std::string>& symbols,
                                    algo::StrategyDataSetRsp& reply) {
        (void)symbolSets;
        (void)symbols;
        (void)reply;
        return 9;
    }
};

}  // namespace ryn
