// The data manager's trade-date preparation wired to its own clients (not connected here): the
// back-test thread over the range, the wait for a date, and the termination that joins the thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/ENO.h"
#include "peers/FixtureData.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "support/RecordingEngine.h"

namespace {

using ryn::DataManager;

class DataManagerPreparationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kolvex3test::FixtureData::standard().loadStores(); }
    void SetUp() override {
        ryn::StaticConfigManager::resetInstance();
        DataManager::resetInstance();
        config = ryn::StaticConfigManager::getInstance();
        config->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.markets = {"CS"}; });
        manager = DataManager::getInstance();
        manager->setStrategyProxy(engine);
        manager->setPrepareRetryPauseMs(1);
    }
    void TearDown() override { DataManager::resetInstance(); }

    std::shared_ptr<ryn::StaticConfigManager> config;
    std::shared_ptr<kolvex3test::RecordingEngine> engine = std::make_shared<kolvex3test::RecordingEngine>();
    std::shared_ptr<DataManager> manager;
};

TEST_F(DataManagerPreparationTest, BackTestThreadOfAPoolWithoutMarketsEndsAndTheWaiterIsTold) {
    config->setInstanceId("PREPBI");
    config->setBTStartDate(20190102);
    config->setBTEndDate(20190110);
    testing::internal::CaptureStdout();
    manager->startThread(20190102);
    EXPECT_EQ(manager->waitForTradeDate(20190101), 0) << "no trade market trades on a holiday";
    EXPECT_EQ(manager->waitForTradeDate(20190103), ryn::ENO_DATA_NOT_READY);
    manager->terminateSignalProxy();
    manager->terminateDataProxy();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(manager->isStopped());
    EXPECT_EQ(manager->waitForTradeDate(20190103), ryn::ENO_DATA_NOT_READY);
    EXPECT_TRUE(engine->exits().empty()) << "the thread ended normally";
}

TEST_F(DataManagerPreparationTest, LivePreparationWithoutADataHostTellsTheEngineAndGoesOn) {
    config->setInstanceId("PREPSR");
    manager->prepareHistoryData(20190103);
    // Without a data-host client the base-data rebuild fails (9998): three attempts, each told,
    // then the final failure; the preparation goes on.
    const auto messages = engine->messages();
    ASSERT_GE(messages.size(), 4u);
    const std::pair<std::string, int32_t> failed{"update database failed!ret=9998|tradeDate=20190103\n", 2};
    EXPECT_EQ(messages[0], failed);
    EXPECT_EQ(messages[2], failed);
    EXPECT_EQ(messages[3], std::make_pair(std::string("update database final failed!ret=9998|tradeDate=20190103\n"), 1));
    EXPECT_GE(manager->getSignalProxy().getLastPrepareTradeDate(), 20190103) << "the bars were prepared";
}

}  // namespace
