#include "strategy/data/ClientPreparationSteps.h"

#include "strategy/data/DataProxy.h"
#include "strategy/data/SignalProxy.h"

namespace ryn {

// Every rebuild after the start-up's is not the first build.
int32_t ClientPreparationSteps::rebuildDataBase() { return _dataProxy.rebuildDataBase(false); }

// Forwards with false for the same reason as rebuildDataBase: this is never the start-up build.
int32_t ClientPreparationSteps::rebuildDataNeeded() { return _dataProxy.rebuildDataNeeded(false); }

void ClientPreparationSteps::clearPendingBars() { _signalProxy.clearPending(0); }

void ClientPreparationSteps::prepareBars(int32_t tradeDate) { _signalProxy.prepareHistoryBarData(tradeDate); }

void ClientPreparationSteps::prepareFields(int32_t tradeDate) { _dataProxy.prepareHistoryDailyFieldData(tradeDate); }

// Bar dates come from the bar-host client and field dates from the data-host client, so the two
// may differ.
int32_t ClientPreparationSteps::lastPreparedBarDate() const { return _signalProxy.getLastPrepareTradeDate(); }

int32_t ClientPreparationSteps::lastPreparedFieldDate() const { return _dataProxy.getLastPrepareFieldDate(); }

}  // namespace ryn
