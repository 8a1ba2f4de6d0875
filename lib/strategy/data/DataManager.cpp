// The data manager object: construction and termination of its clients, teardown, the engine
// link, the symbol checks and the clients' questions to their owner.
#include "strategy/data/DataManager.h"

#include "common/ENO.h"
#include "common/StrategyException.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/DataManagerCreator.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/ClientPreparationSteps.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/data/TradeDatePreparation.h"

namespace ryn {

DataManager::DataManager()
    : _dataProxy(std::make_unique<DataProxy>(*this)),
      _signalProxy(std::make_unique<SignalProxy>(*this)),
      _preparationSteps(std::make_unique<ClientPreparationSteps>(*_dataProxy, *_signalProxy, *this)),
      _preparation(std::make_unique<TradeDatePreparation>(*_preparationSteps)) {}

DataManager::~DataManager() {
    // The clients' callbacks and heartbeats reach this object; stop them before any member goes.
    // The data-host client first: the preparation thread that the bar-host side joins may be
    // waiting for the data host.
    terminateDataProxy();
    terminateSignalProxy();
}

bool DataManager::initDataProxy(const std::string& user, const std::string& host, int32_t port,
                                const std::string& dataDirectory) {
    return _dataProxy->initDataProxy(user, host, port, dataDirectory);
}

int32_t DataManager::rebuildDataBase(bool first) { return _dataProxy->rebuildDataBase(first); }

void DataManager::installCreator() {
    DataManagerCreator::install([] { DataManager::getInstance(); });
}

namespace {

// Installed when the program is loaded, before any start-up asks the configuration document to
// build the store: every program that holds the data services (the Python module among them)
// has it without a call of its own. A program without them never links this file, and has no
// store to build.
[[maybe_unused]] const bool dataManagerCreatorInstalled = (DataManager::installCreator(), true);

}  // namespace

std::shared_ptr<StrategyEngineLink> DataManager::getStrategyProxy() const {
    std::lock_guard<std::mutex> lock(_engineMutex);
    return _strategyProxy.lock();
}

void DataManager::setStrategyProxy(const std::weak_ptr<StrategyEngineLink>& engine) {
    std::lock_guard<std::mutex> lock(_engineMutex);
    _strategyProxy = engine;
}

algo::RefData DataManager::checkSymbol(const std::string& symbol) const { return _dataProxy->checkSymbol(symbol); }

algo::RefData DataManager::checkTradeSymbol(const std::string& symbol) const {
    return _dataProxy->checkSymbolValid(symbol);
}

int32_t DataManager::getBarPrepareDays() const { return _signalProxy->getMaxPrepareCount(); }

std::vector<algo::BarInterval> DataManager::getRequireBars() { return _requireBars.intervals(); }

void DataManager::addBarInterval(int32_t barType, int32_t interval, int32_t count) {
    _requireBars.add(barType, interval, count);
}

std::vector<std::string> DataManager::getTradeMarkets() {
    return StaticConfigManager::getInstance()->getStaticConf().markets;
}

}  // namespace ryn
