#pragma once
// The trade-date preparation's steps answered by the data manager's two clients: the data-host
// client rebuilds base data and required fields and prepares the daily fields, the bar-host
// client prepares the bars; the owner tells the pool's markets and the engine.
#include "strategy/data/DataProxyOwner.h"
#include "strategy/data/TradeDateSteps.h"

namespace ryn {

class DataProxy;
class SignalProxy;

class ClientPreparationSteps : public TradeDateSteps {
public:
    ClientPreparationSteps(DataProxy& dataProxy, SignalProxy& signalProxy, DataProxyOwner& owner)
        : _dataProxy(dataProxy), _signalProxy(signalProxy), _owner(owner) {}

    int32_t rebuildDataBase() override;
    int32_t rebuildDataNeeded() override;
    void clearPendingBars() override;
    void prepareBars(int32_t tradeDate) override;
    void prepareFields(int32_t tradeDate) override;
    int32_t lastPreparedBarDate() const override;
    int32_t lastPreparedFieldDate() const override;
    std::vector<std::string> poolTradeMarkets() override { return _owner.getPoolTradeMarkets(); }
    std::shared_ptr<StrategyEngineLink> engine() const override { return _owner.getStrategyProxy(); }

private:
    DataProxy& _dataProxy;
    SignalProxy& _signalProxy;
    DataProxyOwner& _owner;
};

}  // namespace ryn
