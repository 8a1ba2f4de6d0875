// The data manager object: construction of its clients, teardown, the engine link, the symbol
// checks and the bar-host client's questions to its owner.
#include "strategy/data/DataManager.h"

#include "common/ENO.h"
#include "common/StrategyException.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/DataManagerCreator.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/SignalProxy.h"

namespace ryn {

DataManager::DataManager() : _signalProxy(std::make_unique<SignalProxy>(*this)) {}

DataManager::~DataManager() {
    // The client's callbacks reach this object; stop them before any member goes.
    _signalProxy->stop();
}

void DataManager::installCreator() {
    DataManagerCreator::install([] { DataManager::getInstance(); });
}

std::shared_ptr<StrategyEngineLink> DataManager::getStrategyProxy() const {
    std::lock_guard<std::mutex> lock(_engineMutex);
    return _strategyProxy.lock();
}

void DataManager::setStrategyProxy(const std::weak_ptr<StrategyEngineLink>& engine) {
    std::lock_guard<std::mutex> lock(_engineMutex);
    _strategyProxy = engine;
}

algo::RefData DataManager::checkSymbol(const std::string& symbol) const {
    algo::RefData refData;
    if (RefDataManager::getInstance()->getRefData(symbol, refData) != ENO_SUCC) {
        throw StrategyException("symbol not exist: '" + symbol + "'");
    }
    return refData;
}

algo::RefData DataManager::checkTradeSymbol(const std::string& symbol) const {
    algo::RefData refData;
    if (RefDataManager::getInstance()->getRefData(symbol, refData) != ENO_SUCC || !(refData.lotSize > 0)) {
        throw StrategyException("Invalid Symbol: '" + symbol + "'");
    }
    return refData;
}

std::vector<algo::BarInterval> DataManager::getRequireBars() { return _requireBars.intervals(); }

void DataManager::addBarInterval(int32_t barType, int32_t interval, int32_t count) {
    _requireBars.add(barType, interval, count);
}

std::vector<std::string> DataManager::getTradeMarkets() {
    return StaticConfigManager::getInstance()->getStaticConf().markets;
}

}  // namespace ryn
