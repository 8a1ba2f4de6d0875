// Data preparation at the end of start-up: the data-host and bar-host clients connect, the base
// data arrives, the strategy initialises itself, its symbol pool and configuration go to the
// strategy server, and the bars of the first trade date are prepared.
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"

namespace ryn {

namespace {

constexpr int32_t DATA_HOST_FAILED_CODE = -1;

// The configured host and port when set, else the node's endpoint.
std::pair<std::string, int32_t> configuredOr(const std::string& host, int32_t port, const std::string& nodeHost,
                                             int32_t nodePort) {
    return {host.empty() ? nodeHost : host, port == 0 ? nodePort : port};
}

}  // namespace

int32_t StrategyProxy::prepareData() {
    KLOG_INFO("begin to prepare data!");
    const int64_t beginMs = sdkzif::TC_TimeUtil::nowMs();
    if (const int32_t code = connectDataServices()) return code;
    onInitialize();
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    dataManager->setSymbolPoolRemote();
    if (const int32_t code = DataManager::checkBackTestDate()) return code;
    // Their failures are reported by the requests themselves; the preparation goes on.
    modifyStrategyStaticConfSync();
    if (isBackTest()) modifyBackTestParam();
    if (const int32_t code = dataManager->rebuildDataNeeded(true)) return code;
    dataManager->reloadMatchDates();
    dataManager->startThread(getTradeDate());
    KLOG_INFO("prepare data succ!elapse= " << (sdkzif::TC_TimeUtil::nowMs() - beginMs));
    return 0;
}

int32_t StrategyProxy::connectDataServices() {
    const auto config = StaticConfigManager::getInstance();
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    dataManager->setStrategyProxy(weak_from_this());
    const auto [dataHost, dataPort] =
        configuredOr(config->dataHost, config->dataPort, dataManager->getDataHost(), dataManager->getDataPort());
    // The caller terminates the run on a failure, the strategy-server client included.
    if (!dataManager->initDataProxy(config->user, dataHost, dataPort, config->getDataPath())) {
        return DATA_HOST_FAILED_CODE;
    }
    if (const int32_t code = dataManager->rebuildDataBase(true)) return code;
    const auto [barHost, barPort] =
        configuredOr(config->barHost, config->barPort, dataManager->getBarHost(), dataManager->getBarPort());
    dataManager->initSignalProxy(config->user, barHost, barPort, [this](const algo::KBar& bar) { onNewBar(bar); });
    return 0;
}

}  // namespace ryn
