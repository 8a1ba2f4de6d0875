#pragma once
// The bar-host client against the stand-in bar host: the shared fixture's stores loaded, a
// scratch K-bar cache, a live-run configuration with a short request time-out, a recording
// owner and engine, and the client connected in data-interface mode.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "event/EventNames.h"
#include "peers/BarHostPeer.h"
#include "peers/FixtureData.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/SignalProxy.h"
#include "support/FakeBarClientOwner.h"
#include "support/ScratchDirectory.h"
#include "support/WaitUntil.h"
#include "util/net/TC_SocketAsyncCore.h"

namespace kolvex3test {

// The fixture's stores loaded and a live-run configuration with a short request time-out, for a
// bar-host client about to be connected to the stand-in bar host.
inline void prepareBarHostRun(int32_t fetchRetryCount) {
    ryn::initEventNamesAndErrorMessages();
    sdkzif::TC_SocketAsyncCore::getInstance()->setReconnectInterval(100);
    FixtureData::standard().loadStores();
    auto config = ryn::StaticConfigManager::getInstance();
    config->backTest = false;
    config->user = "user1";
    config->instanceId = "strategy1";
    config->timeOut = 2000;
    config->fetchDataRetryCount = fetchRetryCount;
}

class SignalProxyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        prepareBarHostRun(60);
        _proxy = std::make_unique<ryn::SignalProxy>(_owner);
    }

    void TearDown() override { _proxy->stop(); }

    // Connects the client in data-interface mode and waits for the connection.
    void connect() {
        _proxy->initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
        ASSERT_TRUE(waitUntil([&] { return _proxy->getClient()->isConnected(); }));
    }

    void setBackTest(bool backTest) { ryn::StaticConfigManager::getInstance()->backTest = backTest; }

    std::shared_ptr<RecordingEngine> attachEngine(int32_t tradeDate = 0) {
        auto engine = std::make_shared<RecordingEngine>(tradeDate);
        _owner.setEngine(engine);
        return engine;
    }

    BarHostPeer _peer;
    ScratchDirectory _cache{"signalproxy"};
    FakeBarClientOwner _owner;
    std::unique_ptr<ryn::SignalProxy> _proxy;
};

}  // namespace kolvex3test
