// The data services' steps of a strategy run's data preparation that the engine drives: the
// required fields' rebuild and the start of the bar preparation.
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/SignalProxy.h"

namespace ryn {

int32_t DataManager::rebuildDataNeeded(bool first) { return _dataProxy->rebuildDataNeeded(first); }

void DataManager::startThread(int32_t tradeDate) { _signalProxy->startThread(tradeDate); }

}  // namespace ryn
