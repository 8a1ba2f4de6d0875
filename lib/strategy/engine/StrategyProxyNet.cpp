// The strategy-server connection: its creation and the engine's reaction to its state.

#include "strategy/config/StaticConfigManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/net/TC_SocketAsyncCore.h"

namespace ryn {

namespace {

// Used when the configured retry interval is zero or negative.
constexpr int32_t DEFAULT_SOCKET_RETRY_INTERVAL_MS = 3000;
// Exit code for a back-test whose server connection closes.
constexpr int32_t CLOSED_IN_BACK_TEST_EXIT_CODE = -1;

}  // namespace

// Sets the reconnect interval on the process-wide async core before the client is created, so the
// new client reconnects at that pace. Any earlier client held in _strategyClient is replaced.
void StrategyProxy::initStrategyNet(const std::string& user, const std::string& host, int32_t port) {
    _running.store(true);
    const int32_t retryMs = StaticConfigManager::getInstance()->socketRetryInterval;
    sdkzif::TC_SocketAsyncCore::getInstance()->setReconnectInterval(retryMs > 0 ? retryMs
                                                                                : DEFAULT_SOCKET_RETRY_INTERVAL_MS);
    _strategyClient = std::make_shared<RemoteEventClient>();
    // The callbacks run on the I/O thread; the client is stopped (by termination or release)
    // before this engine goes away, and a stopped client calls nothing.
    _strategyClient->init(
        "StrategyClient", user, host, port, [this](const EventPtr& event) { onNetEvent(event); },
        [this](bool connected) { onConnect(connected); },
        [this](int32_t code, const std::string& message) { onNetError(code, message); }, false);
    const std::string text = "connect to strategy server host:" + host + ", port:" + std::to_string(port);
    sdkzif::printConsoleLine(text);
    KLOG_INFO(text);
}

// False while no client has been created yet, as well as while the existing client is
// disconnected.
bool StrategyProxy::isStrategyClientConnected() const {
    const std::shared_ptr<RemoteEventClient> client = strategyClient();
    return client && client->isConnected();
}

// The first connection sends nothing from here. Once onClose has set _reconnected, every later
// connection sends the ready announcement again.
void StrategyProxy::onConnect(bool connected) {
    if (!connected) {
        onClose();
    } else if (_reconnected.load()) {
        sendExternalReady();
    }
}

// The flag is set in both modes. A back-test ends at once with -1, while a live run keeps the
// engine alive and waits for the client to reconnect.
void StrategyProxy::onClose() {
    _reconnected.store(true);
    if (isBackTest()) {
        KLOG_ERROR("Backtest onClose!");
        sdkzif::printConsoleLine("connect to servers fail, please try again later!");
        exitStrategy(CLOSED_IN_BACK_TEST_EXIT_CODE, false);
    } else {
        KLOG_ERROR("onClose! wait for reconnect..");
    }
}

// Live errors are only logged; a back-test exits using the error code it received.
void StrategyProxy::onNetError(int32_t code, const std::string& message) {
    KLOG_ERROR("onNetError!ret=" << code << "|msg=" << message);
    if (isBackTest()) {
        sdkzif::printConsoleLine("connect to servers error, please try again later!");
        exitStrategy(code, false);
    }
}

}  // namespace ryn
