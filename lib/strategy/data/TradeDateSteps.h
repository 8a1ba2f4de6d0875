#pragma once
// What the preparation of one trade date asks of the data services: the base data and the
// required fields rebuilt (not the first build), the bar cache's pending bars dropped, the bars
// and daily fields of the date prepared, the pool's trade markets, and the engine to tell how it
// went. The data manager answers through its two clients; tests answer with stand-ins.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "strategy/data/StrategyEngineLink.h"

namespace ryn {

class TradeDateSteps {
public:
    virtual ~TradeDateSteps() = default;

    // 0 or the failing code.
    virtual int32_t rebuildDataBase() = 0;
    virtual int32_t rebuildDataNeeded() = 0;
    virtual void clearPendingBars() = 0;
    // Each records the date as its last prepared date.
    virtual void prepareBars(int32_t tradeDate) = 0;
    virtual void prepareFields(int32_t tradeDate) = 0;
    // The last dates the bars and the fields were prepared for (read while another thread
    // prepares them).
    virtual int32_t lastPreparedBarDate() const = 0;
    virtual int32_t lastPreparedFieldDate() const = 0;
    // The trade markets of the strategies' whole history pool.
    virtual std::vector<std::string> poolTradeMarkets() = 0;
    // The engine, or an empty pointer when it is gone.
    virtual std::shared_ptr<StrategyEngineLink> engine() const = 0;
};

}  // namespace ryn
