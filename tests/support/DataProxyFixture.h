#pragma once
// The data-host client against the stand-in data host: empty process stores, a scratch data
// directory, a live-run configuration, a recording owner and engine, and the client connected.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "event/EventNames.h"
#include "peers/DataHostPeer.h"
#include "peers/FixtureData.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"
#include "support/FakeDataProxyOwner.h"
#include "support/ScratchDirectory.h"
#include "support/WaitUntil.h"
#include "util/net/TC_SocketAsyncCore.h"

namespace kolvex3test {

class DataProxyFixture : public ::testing::Test {
protected:
    // The request time-out of the tests whose peer answers: only a fault reaches it.
    static constexpr int32_t kAnsweredTimeOutMs = 10000;

    void SetUp() override {
        ryn::initEventNamesAndErrorMessages();
        sdkzif::TC_SocketAsyncCore::getInstance()->setReconnectInterval(100);
        clearStores();
        auto config = ryn::StaticConfigManager::getInstance();
        config->backTest = false;
        config->user = "user1";
        config->instanceId = "strategy1";
        config->timeOut = kAnsweredTimeOutMs;
        config->fetchDataRetryCount = 60;
        config->dataDir = _data.path();
        _proxy = std::make_unique<ryn::DataProxy>(_owner);
    }

    void TearDown() override { _proxy->stop(); }

    static void clearStores() {
        ryn::MarketSessionManager::getInstance()->setData({}, {});
        ryn::RefDataManager::getInstance()->setRefData({});
        ryn::FactorManager::getInstance()->setFactors({});
        ryn::FactorManager::getInstance()->setLocalFactors({});
    }

    // Starts the client and waits until it announced itself to the peer (it is connected then).
    void connect() {
        const std::size_t attachesBefore = attachCount();
        _proxy->initDataProxy("user1", "127.0.0.1", _peer.port(), _data.path());
        ASSERT_TRUE(waitUntil([&] { return attachCount() > attachesBefore; }));
    }

    std::size_t attachCount() {
        std::size_t count = 0;
        for (const int32_t id : _peer.events().receivedEventIds()) count += id == 7 ? 1 : 0;
        return count;
    }

    void setBackTest(bool backTest) { ryn::StaticConfigManager::getInstance()->backTest = backTest; }
    void setTimeOut(int32_t milliseconds) { ryn::StaticConfigManager::getInstance()->timeOut = milliseconds; }

    std::shared_ptr<RecordingEngine> attachEngine(int32_t tradeDate = 0) {
        auto engine = std::make_shared<RecordingEngine>(tradeDate);
        _owner.setEngine(engine);
        return engine;
    }

    DataHostPeer _peer;
    ScratchDirectory _data{"dataproxy"};
    FakeDataProxyOwner _owner;
    std::unique_ptr<ryn::DataProxy> _proxy;
};

}  // namespace kolvex3test
