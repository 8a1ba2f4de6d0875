// A back-test over an index set prepares what its dates need: the data manager with both clients
// connected to the stand-in hosts stores the bars, daily fields and season fields of a code that
// was a member of the set during the back-test's dates but has left it since, and the history
// reads find them (a pool of today's members would leave the back-test without them).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "peers/BarHostPeer.h"
#include "peers/DataHostPeer.h"
#include "peers/FixtureData.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/SignalProxy.h"
#include "support/MinuteHistoryRequest.h"
#include "support/ScopedLogLevel.h"
#include "support/ScratchDirectory.h"
#include "support/SignalProxyFixture.h"
#include "support/WaitUntil.h"

namespace kolvex3test::data_manager_back_test_pool {
namespace {

constexpr int32_t kLastBackTestDay = 20190110;
constexpr int32_t kDayBefore = 20190109;
// A member of 000300.SET until it leaves the set on 2019-01-16, after the back-test's dates.
const char* const kFormerMember = "600087.CS";
const char* const kMember = "600000.CS";
constexpr int32_t kDataHostAttachEventId = 7;

class DataManagerBackTestPoolTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the clients are gone.
    const ScopedLogLevel quietLog{"NONE"};

    void SetUp() override {
        ryn::StaticConfigManager::resetInstance();
        prepareBarHostRun(2);
        auto config = ryn::StaticConfigManager::getInstance();
        config->timeOut = 10000;  // the peers answer: only a fault reaches it
        config->dataDir = _data.path();
        config->backTest = true;
        ryn::DataManager::resetInstance();
        _manager = ryn::DataManager::getInstance();
        connectClients();
    }

    void TearDown() override {
        _manager->terminateDataProxy();
        _manager->terminateSignalProxy();
        ryn::DataManager::resetInstance();
        ryn::StaticConfigManager::resetInstance();
    }

    void connectClients() {
        _manager->getSignalProxy().initSignalProxy("user1", "127.0.0.1", _barHost.port(), _barCache.path());
        ASSERT_TRUE(waitUntil([&] { return _manager->getSignalProxy().getClient()->isConnected(); }));
        _manager->initDataProxy("user1", "127.0.0.1", _dataHost.port(), _data.path());
        ASSERT_TRUE(waitUntil([&] {
            for (const int32_t id : _dataHost.events().receivedEventIds()) {
                if (id == kDataHostAttachEventId) return true;
            }
            return false;
        }));
        ASSERT_EQ(_manager->rebuildDataBase(true), 0);
    }

    BarHostPeer _barHost;
    DataHostPeer _dataHost;
    ScratchDirectory _barCache{"backtest-pool-bars"};
    ScratchDirectory _data{"backtest-pool-data"};
    std::shared_ptr<ryn::DataManager> _manager;
};

TEST_F(DataManagerBackTestPoolTest, PreparationStoresWhatAFormerSetMemberHadDuringTheBackTest) {
    ryn::StaticConfigManager::getInstance()->setSymbolSets("index", {"000300.SET"});
    _manager->setRequireBars(60, 480);  // two days of minute bars
    _manager->setRequireFields({"pe", "net_profit"});
    ASSERT_EQ(_manager->rebuildDataNeeded(true), 0);
    testing::internal::CaptureStdout();  // the preparation's console progress
    _manager->prepareHistoryData(kLastBackTestDay);
    testing::internal::GetCapturedStdout();

    // The member that stays is there as well: the preparation stored both.
    for (const char* symbol : {kFormerMember, kMember}) {
        SCOPED_TRACE(symbol);
        std::vector<algo::KBar> bars;
        ASSERT_EQ(_manager->getBarsByReq(minuteHistoryRequest(symbol, kLastBackTestDay, 480), bars), 0);
        std::vector<algo::KBar> served = BarHostPeer::bars(symbol, kDayBefore, 2, 1);
        const std::vector<algo::KBar> lastDay = BarHostPeer::bars(symbol, kLastBackTestDay, 2, 1);
        served.insert(served.end(), lastDay.begin(), lastDay.end());
        ASSERT_EQ(served.size(), 480u);
        EXPECT_EQ(bars.size(), 480u);
        EXPECT_TRUE(bars == served);

        ryn::SymbolFieldValues values;
        _manager->getFieldsOneDay({symbol}, {"pe"}, kLastBackTestDay, values);
        EXPECT_DOUBLE_EQ(values[symbol]["pe"], fixture::dailyValue("pe", symbol, kLastBackTestDay));

        const algo::SymbolField season = _manager->getDataProxy().getSeasonField(symbol, "net_profit");
        EXPECT_EQ(season.values.size(), 2u);
        EXPECT_TRUE(season == FixtureData::standard().seasonFields["net_profit"][symbol]);
    }
}

}  // namespace
}  // namespace kolvex3test::data_manager_back_test_pool
