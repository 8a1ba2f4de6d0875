// The data manager's share of the trade-date preparation and the termination of its clients.
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/data/TradeDatePreparation.h"

namespace ryn {

int32_t DataManager::rebuildDataNeeded(bool first) { return _dataProxy->rebuildDataNeeded(first); }

void DataManager::prepareHistoryData(int32_t tradeDate) { _preparation->prepareHistoryData(tradeDate); }

void DataManager::startThread(int32_t tradeDate) {
    _signalProxy->startThread(tradeDate);
    if (StaticConfigManager::getInstance()->backTest) _preparation->startBackTestThread();
}

void DataManager::stopThread() {
    _preparation->stop();
    _preparation->join();
}

int32_t DataManager::waitForTradeDate(int32_t tradeDate) { return _preparation->waitForTradeDate(tradeDate); }

void DataManager::setPrepareRetryPauseMs(int64_t milliseconds) { _preparation->setRetryPauseMs(milliseconds); }

void DataManager::stopForExit() {
    // The clients first: they end a preparation pass's console line, which must be complete
    // before the trade-date wait, woken by the preparation's stop, lets the exit print.
    _signalProxy->stopFetching();
    _dataProxy->stopFetching();
    _preparation->stop();
}

void DataManager::stopClientsForExit() {
    // In the order of stopForExit, for the same reason.
    _signalProxy->stop();
    _dataProxy->stop();
    _preparation->stop();
}

bool DataManager::isStopped() const { return _preparation->isStopped(); }

void DataManager::terminateSignalProxy() {
    if (_signalProxyTerminated.exchange(true)) return;
    _preparation->stop();
    // The client stopped first ends the preparation's pending bar fetches at once.
    _signalProxy->stop();
    _preparation->join();
}

void DataManager::terminateDataProxy() {
    if (_dataProxyTerminated.exchange(true)) return;
    _preparation->stop();
    _dataProxy->stop();
}

}  // namespace ryn
