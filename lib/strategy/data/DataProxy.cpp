#include "strategy/data/DataProxy.h"

#include <chrono>
#include <exception>
#include <utility>

#include "event/EventFactory.h"
#include "event/RemoteEventClient.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/FactorManager.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"
#include "util/platform/ThreadId.h"

namespace ryn {

namespace {

// The field-definition lookup of the local store: the process's field catalogue.
int lookUpFieldDefinition(const std::string& fieldName, algo::Factor& factor) {
    return FactorManager::getInstance()->getFactor(fieldName, factor);
}

algo::DailyFieldReq dailyFieldRequest(const std::vector<std::string>& symbols, int32_t tradeDate,
                                      const std::string& field) {
    algo::DailyFieldReq request;
    request.tradeDate = tradeDate;
    request.field = field;
    request.symbols = symbols;
    return request;
}

}  // namespace

DataProxy::DataProxy(DataProxyOwner& owner) : _owner(owner), _dataHelper(lookUpFieldDefinition) {}

// Frees the members only: stop is the one operation that ends the client.
DataProxy::~DataProxy() = default;

bool DataProxy::initDataProxy(const std::string& userName, const std::string& host, int32_t port,
                              const std::string& dataDirectory) {
    _dataDirectory = dataDirectory;
    _dataHelper.init(dataDirectory);

    // The callbacks hold a plain pointer: the data manager keeps this object for the whole
    // process, and stop removes the connection before anything could outlive it.
    auto client = std::make_shared<RemoteEventClient>();
    {
        std::lock_guard<std::mutex> lock(_clientMutex);
        _client = client;
    }
    client->init(
        "DataProxy", userName, host, port, [this](const EventPtr& event) { onNetEvent(event); },
        [this](bool connected) { onConnect(connected); },
        [this](int32_t code, const std::string& message) { onNetError(code, message); }, true);

    sdkzif::printConsoleLine("connect to data  host:" + host + ", port:" + std::to_string(port));
    KLOG_INFO("connect to data  host:" << host << ", port:" << port);
    return true;
}

void DataProxy::stopFetching() {
    {
        // Under the pause's mutex, so that a pause about to wait cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(_stopMutex);
        _stopped.store(true);
    }
    _stopCondition.notify_all();
    // The pass's open line ends now, not when its fetch returns: the exit's own output follows.
    _progress.terminate();
    // The preparation's field request in flight ends now instead of at its time-out; the
    // strategy's requests end at their replies.
    _preparationRequests.stop(currentClient());
}

void DataProxy::stop() {
    stopFetching();
    std::shared_ptr<RemoteEventClient> client;
    {
        std::lock_guard<std::mutex> lock(_clientMutex);
        client = std::move(_client);
        _client.reset();
    }
    if (client) client->stop();
}

bool DataProxy::pauseUnlessStopped(int64_t milliseconds) {
    std::unique_lock<std::mutex> lock(_stopMutex);
    return !_stopCondition.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return _stopped.load(); });
}

std::shared_ptr<RemoteEventClient> DataProxy::currentClient() const {
    std::lock_guard<std::mutex> lock(_clientMutex);
    return _client;
}

std::string DataProxy::getEndpoint() const {
    const std::shared_ptr<RemoteEventClient> client = currentClient();
    return client ? client->getEndpoint() : std::string();
}

void DataProxy::onNetEvent(const EventPtr& event) {
    // The data host pushes nothing this client acts on: responses reach their waiting request
    // through the client, and anything else finds no handler.
    processEvent(event);
}

void DataProxy::onConnect(bool connected) {
    if (connected) {
        onConnected();
    } else {
        onClose();
    }
}

void DataProxy::onNetError(int32_t /*code*/, const std::string& message) {
    KLOG_ERROR("updateData failed, msg:" << message);
}

void DataProxy::onConnected() {}

void DataProxy::onClose() {
    KLOG_ERROR("onClose! ");
    // Taken back at every close, so that none outlives the close it was set for.
    const bool ownReconnect = _ownReconnect.exchange(false);  // a reconnect the field preparation forced
    if (!StaticConfigManager::getInstance()->backTest || ownReconnect) return;
    const std::shared_ptr<StrategyEngineLink> link = _owner.getStrategyProxy();
    if (!link) {
        KLOG_ERROR("strategy is already expired");
        return;
    }
    sdkzif::printConsoleLine("connect data proxy failed!" + getEndpoint());
    // Only queues the exit on the engine's loop: this runs on the I/O thread.
    link->exitStrategy(-1, false);
}

std::vector<algo::RefData> DataProxy::getProducts() const {
    std::lock_guard<std::mutex> lock(_productsMutex);
    return _products;
}

std::string DataProxy::requestTag() {
    return std::to_string(sdkzif::platform::currentThreadId()) + std::to_string(sdkzif::TC_TimeUtil::nowMs());
}

EventPtr DataProxy::makeRequest(int32_t requestId, const std::string& tag) {
    return createReqEvent(requestId, tag, StaticConfigManager::getInstance()->user, "");
}

int32_t DataProxy::requestSync(const EventPtr& request, int32_t responseId, EventPtr& response,
                               DataRequester requester) {
    const std::shared_ptr<RemoteEventClient> client = currentClient();
    if (!client || !request) {
        KLOG_ERROR("no data host client for request " << (request ? request->getEventName() : std::string("null")));
        return RemoteEventClient::SYNC_INVALID_REQUEST;
    }
    try {
        const int32_t timeOut = StaticConfigManager::getInstance()->timeOut;
        if (requester == DataRequester::preparation) {
            return _preparationRequests.send(*client, request, responseId, response, timeOut);
        }
        return client->sendRemoteEventSync(request, responseId, response, timeOut);
    } catch (const std::exception& error) {
        // A stop on another thread may tear the connection down under the request: the request
        // fails like any other instead of ending the preparation thread.
        KLOG_ERROR("request " << request->getEventName() << " failed: " << error.what());
        return RemoteEventClient::SYNC_INVALID_REQUEST;
    }
}

int DataProxy::fetchDailyField(const std::vector<std::string>& symbols, int32_t tradeDate, const std::string& field,
                               DataRequester requester) {
    std::lock_guard<std::mutex> lock(_fetchMutex);
    algo::DailyFieldRsp response;
    return getDailyFieldSync(dailyFieldRequest(symbols, tradeDate, field), response, requester);
}

int DataProxy::fetchDailyTableField(const std::vector<std::string>& symbols, int32_t tradeDate,
                                    const std::string& field, DataRequester requester) {
    std::lock_guard<std::mutex> lock(_fetchMutex);
    std::unordered_map<std::string, algo::FieldFrame> rows(8);
    rows.max_load_factor(1.0f);
    return getDailyTableFieldSync(dailyFieldRequest(symbols, tradeDate, field), rows, requester);
}

}  // namespace ryn
