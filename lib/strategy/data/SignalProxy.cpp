// The bar-host client's object: construction, the connection to the bar host and its callbacks,
// the batch save of a fetched bar list, and stop.
#include "strategy/data/SignalProxy.h"

#include <chrono>
#include <sstream>

#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "records/EnumerationTexts.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/store/KBarKey.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"

namespace ryn {

std::string getKBarKey(const std::string& symbol, int32_t barType, int32_t interval) {
    return getKBarKey(symbol, KBarSpan::seconds(barType, interval));
}

SignalProxy::SignalProxy(BarClientOwner& owner) : _owner(owner), _secondsOfDayClock(&DateUtil::secondsOfDayNow) {}

SignalProxy::~SignalProxy() { stop(); }

bool SignalProxy::isBackTest() { return StaticConfigManager::getInstance()->backTest; }

void SignalProxy::initSignalProxy(const std::string& userId, const std::string& host, int32_t port,
                                  const std::string& cacheDir) {
    initBarNet(
        userId, host, port, cacheDir, [this](const EventPtr& event) { onNetEvent(event); },
        [this](bool connected) { onConnect(connected); },
        [this](int32_t code, const std::string& message) { onNetError(code, message); }, true);
}

void SignalProxy::initSignalProxy(const std::string& userId, const std::string& host, int32_t port,
                                  BarCallback barCallback) {
    {
        std::lock_guard<std::mutex> lock(_membersMutex);
        _barCallback = std::move(barCallback);
    }
    const auto config = StaticConfigManager::getInstance();
    initBarNet(
        userId, host, port, config->getBarDataPath(), [this](const EventPtr& event) { onNetEvent(event); },
        [this](bool connected) { onConnect(connected); },
        [this](int32_t code, const std::string& message) { onNetError(code, message); }, config->backTest);
}

bool SignalProxy::initBarNet(const std::string& userId, const std::string& host, int32_t port,
                             const std::string& cacheDir, RemoteEventClient::EventCallback eventCallback,
                             RemoteEventClient::ConnectionStateCallback connectionStateCallback,
                             RemoteEventClient::FailureCallback failureCallback, bool historyOnly) {
    // The store comes first, so that no event finds the client without a store.
    auto store = std::make_shared<KBarSqliteProxy>();
    const bool storeReady = store->init(cacheDir, historyOnly);
    auto client = std::make_shared<RemoteEventClient>();
    std::shared_ptr<RemoteEventClient> replaced;
    {
        std::lock_guard<std::mutex> lock(_membersMutex);
        _kbarStore = store;
        replaced = std::move(_client);
        _client = client;
    }
    // A second init replaces the first connection: the old client must stop calling back.
    if (replaced) replaced->stop();
    client->init("BarClient", userId, host, port, std::move(eventCallback), std::move(connectionStateCallback),
                 std::move(failureCallback), true);
    KLOG_INFO("connect to bar  host:" << host << ", port:" << port);
    sdkzif::printConsoleLine("connect to bar  host:" + host + ", port:" + std::to_string(port));
    return storeReady;
}

void SignalProxy::onClose() {
    KLOG_ERROR("onClose! ");
    // Taken back at every close, so that none outlives the close it was set for.
    const bool ownReconnect = _ownReconnect.exchange(false);  // a reconnect the preparation forced
    if (!isBackTest()) return;  // the client reconnects by itself
    if (ownReconnect) return;
    const std::shared_ptr<StrategyEngineLink> engine = _owner.getStrategyProxy();
    if (!engine) return;
    const std::shared_ptr<RemoteEventClient> client = getClient();
    sdkzif::printConsoleLine("connect signal proxy failed!" + (client ? client->getEndpoint() : std::string()));
    engine->exitStrategy(-1, false);
}

void SignalProxy::onNetError(int32_t code, const std::string& message) {
    KLOG_ERROR("onNetError!ret=" << code << "|msg=" << message);
}

void SignalProxy::onNetEvent(const EventPtr& event) {
    if (!event) return;
    KLOG_DEBUG("on signal event! event:" << event->toString());
    // Replies to synchronous requests reach their waiter inside the client and have no handler.
    processEvent(event);
}

std::string SignalProxy::tradeDateBarKey(int32_t tradeDate, int32_t barType, int32_t interval) {
    return getKBarKey(std::to_string(tradeDate), barType, interval);
}

std::string SignalProxy::batchLine(int32_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list,
                                   const std::string& key, bool onlyToCache, int64_t elapseMs) {
    std::ostringstream line;
    line << "######## on batbar update!tradedate=" << tradeDate << "|onlyToCache=" << (onlyToCache ? 1 : 0)
         << "|barType=" << barType << "|interval=" << interval << "|binType=" << algo::binTypeToString(list.binType)
         << "|data size=" << list.data.size() << "|bin buf size=" << list.binBuf.size() << "|tradeDateBarKey=" << key
         << "|elapse=" << elapseMs;
    return line.str();
}

bool SignalProxy::takeStartInTradingBatch(int32_t tradeDate, const std::string& key,
                                          const StrategyEngineLink& engine) {
    if (!_startInTrading.load() || _startTradeDate.load() != tradeDate || engine.getTradeDate() != tradeDate) {
        return false;
    }
    if (!_startInTradingBarKeys.insert(key).second) return false;
    KLOG_INFO("start in trading bar:tradeDateBarKey=" << key);
    return true;
}

int SignalProxy::saveBars(int32_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list,
                          bool onlyToCache) {
    return withStore(
        [&](KBarProxy& store) { return store.saveBarList(tradeDate, barType, interval, list, onlyToCache); });
}

int SignalProxy::onBarUpdateBat(int32_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list) {
    const int64_t startMs = sdkzif::TC_TimeUtil::nowMs();
    const std::string key = tradeDateBarKey(tradeDate, barType, interval);
    const std::shared_ptr<StrategyEngineLink> engine = _owner.getStrategyProxy();
    if (!engine) {
        const int saved = saveBars(tradeDate, barType, interval, list, false);
        reportFailedSave(tradeDate, barType, interval, saved, nullptr);
        return saved;
    }

    const bool onlyToCache = takeStartInTradingBatch(tradeDate, key, *engine);
    const std::string line = batchLine(tradeDate, barType, interval, list, key, onlyToCache,
                                       sdkzif::TC_TimeUtil::nowMs() - startMs);
    if (isBackTest()) {
        KLOG_DEBUG(line);
    } else {
        KLOG_INFO(line);
    }
    const int saved = saveBars(tradeDate, barType, interval, list, onlyToCache);
    reportFailedSave(tradeDate, barType, interval, saved, engine.get());
    return saved;
}

void SignalProxy::reportFailedSave(int32_t tradeDate, int32_t barType, int32_t interval, int result,
                                   StrategyEngineLink* engine) {
    // Only a store that cannot write (a read-only or full data folder) is reported here; a
    // refused reply is fetched again and reported by the fetch.
    if (result != ENO_KBAR_SQLITE_OPEN_FAIL && result != ENO_KBAR_SQLITE_RUN_FAIL) return;
    const std::string message = "Save bars to local cache failed!tradedate=" + std::to_string(tradeDate) +
                                ",bartype=" + algo::barTypeToString(barType) + ",interval=" + std::to_string(interval) +
                                "|" + getErrMsg(result, 0);
    KLOG_ERROR(message);
    sdkzif::printConsoleLine(message);
    // A back-test without the day's bars would give wrong results: it ends with the store's code.
    if (engine != nullptr && isBackTest()) engine->exitStrategy(result, false);
}

bool SignalProxy::pauseUnlessStopped(int64_t milliseconds) {
    std::unique_lock<std::mutex> lock(_stopMutex);
    return !_stopCondition.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return _stopFlag.load(); });
}

void SignalProxy::clearPending(int32_t tradeDate) {
    const std::shared_ptr<KBarProxy> store = getKBarStore();
    if (store) store->clearPending(tradeDate);
}

void SignalProxy::stopFetching() {
    {
        // Under the pauses' mutex, so that a pause about to wait cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(_stopMutex);
        _stopFlag.store(true);
    }
    _stopCondition.notify_all();
    // A first pass's open line ends before its fetch is released: the exit's own output follows.
    _progress.terminate();
    // The preparation's request in flight ends now instead of at its time-out; the strategy's
    // requests end at their replies.
    _preparationRequests.stop(getClient());
}

void SignalProxy::stop() {
    stopFetching();
    std::shared_ptr<RemoteEventClient> client;
    {
        std::lock_guard<std::mutex> lock(_membersMutex);
        client = std::move(_client);
        _client.reset();
    }
    // Outside the lock: stopping joins the heartbeat thread.
    if (client) client->stop();
}

std::shared_ptr<RemoteEventClient> SignalProxy::getClient() const {
    std::lock_guard<std::mutex> lock(_membersMutex);
    return _client;
}

std::shared_ptr<KBarProxy> SignalProxy::getKBarStore() const {
    std::lock_guard<std::mutex> lock(_membersMutex);
    return _kbarStore;
}

SignalProxy::BarCallback SignalProxy::barCallback() const {
    std::lock_guard<std::mutex> lock(_membersMutex);
    return _barCallback;
}

void SignalProxy::setStartInTrading(int32_t startTradeDate, bool startInTrading) {
    _startTradeDate.store(startTradeDate);
    _startInTrading.store(startInTrading);
}

}  // namespace ryn
