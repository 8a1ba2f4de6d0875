// Trade-date preparation on stand-in data services: the live rebuilds with their attempts and
// custom messages, the back-test preparation thread and the engine's wait for a date, including a
// thread that dies and a stop while waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/ENO.h"
#include "peers/FixtureData.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/TradeDatePreparation.h"
#include "support/RecordingEngine.h"
#include "support/WaitUntil.h"

namespace {

using kolvex3test::RecordingEngine;
using Messages = std::vector<std::pair<std::string, int32_t>>;

// Data services that record what they are asked, in order.
class StepsStandIn : public ryn::TradeDateSteps {
public:
    // Returns whatever baseCode holds. The tests set it non-zero to make every base rebuild fail,
    // and leave it at zero for a rebuild that succeeds.
    int32_t rebuildDataBase() override {
        record("base");
        return baseCode;
    }
    int32_t rebuildDataNeeded() override {
        record("needed");
        return neededCode;
    }
    void clearPendingBars() override { record("clear"); }
    // Records the call before anything else, so a date that throws or blocks still appears in
    // calls(). A failing date throws before its date is stored, so lastPreparedBarDate() keeps the
    // earlier date.
    void prepareBars(int32_t tradeDate) override {
        record("bars " + std::to_string(tradeDate));
        if (tradeDate == failingDate) throw std::runtime_error("bar host gone");
        if (tradeDate == blockingDate) {
            std::unique_lock<std::mutex> lock(_mutex);
            _blocked = true;
            // _blocked is set under the same lock the wait uses, so isBlocked() turning true means
            // this thread has reached the wait. The predicate keeps it waiting through spurious
            // wake-ups until release().
            _released.wait(lock, [this] { return _release; });
        }
        _barDate.store(tradeDate);
    }
    void prepareFields(int32_t tradeDate) override {
        record("fields " + std::to_string(tradeDate));
        _fieldDate.store(tradeDate);
    }
    // The preparation thread stores these dates while the test thread reads them, hence atomics
    // rather than the mutex.
    int32_t lastPreparedBarDate() const override { return _barDate.load(); }
    int32_t lastPreparedFieldDate() const override { return _fieldDate.load(); }
    std::vector<std::string> poolTradeMarkets() override { return {"CS"}; }
    // Locked because setEngine() can run on the test thread while the preparation thread reads the
    // engine.
    std::shared_ptr<ryn::StrategyEngineLink> engine() const override {
        std::lock_guard<std::mutex> lock(_mutex);
        return _engine;
    }

    void setEngine(std::shared_ptr<ryn::StrategyEngineLink> engine) {
        std::lock_guard<std::mutex> lock(_mutex);
        _engine = std::move(engine);
    }
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _calls;
    }
    bool isBlocked() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _blocked;
    }
    // The flag is set under the lock before notifying. A prepareBars() that has not reached its
    // wait yet then finds the predicate already true and does not block.
    void release() {
        std::lock_guard<std::mutex> lock(_mutex);
        _release = true;
        _released.notify_all();
    }

    // Zero in failingDate or blockingDate matches none of the dates the tests prepare, so by
    // default no date fails or blocks.
    int32_t baseCode = 0;
    int32_t neededCode = 0;
    int32_t failingDate = 0;
    int32_t blockingDate = 0;

private:
    void record(const std::string& call) {
        std::lock_guard<std::mutex> lock(_mutex);
        _calls.push_back(call);
    }

    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _blocked = false;
    bool _release = false;
    std::vector<std::string> _calls;
    std::shared_ptr<ryn::StrategyEngineLink> _engine;
    std::atomic<int32_t> _barDate{0};
    std::atomic<int32_t> _fieldDate{0};
};

class TradeDatePreparationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kolvex3test::FixtureData::standard().loadStores(); }
    void SetUp() override {
        // Resetting before taking the instance gives each test a fresh configuration, so one
        // test's back-test dates and instance id do not reach the next.
        ryn::StaticConfigManager::resetInstance();
        config = ryn::StaticConfigManager::getInstance();
        config->setInstanceId("PREPSR");  // a live run
        config->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.markets = {"CS"}; });
        steps.setEngine(engine);
        preparation.setRetryPauseMs(1);
    }
    // Release first, so a prepareBars() held on blockingDate can return, then stop, then join;
    // joining while the thread is still held would not return.
    void TearDown() override {
        steps.release();
        preparation.stop();
        preparation.join();
    }
    // Switches the run to a back-test whose range includes both ends; the thread test sees its end
    // date itself prepared.
    void backTest(int32_t start, int32_t end) {
        config->setInstanceId("PREPBI");
        config->setBTStartDate(start);
        config->setBTEndDate(end);
    }

    std::shared_ptr<ryn::StaticConfigManager> config;
    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
    StepsStandIn steps;
    // Declared after steps, which it is built on, so steps is constructed first and destroyed
    // last.
    ryn::TradeDatePreparation preparation{steps};
};

TEST_F(TradeDatePreparationTest, LiveRebuildsThatKeepFailingAreToldAndTheDateIsStillPrepared) {
    steps.baseCode = 5;
    steps.neededCode = 7;
    preparation.prepareHistoryData(20190103);
    const std::pair<std::string, int32_t> baseFailed{"update database failed!ret=5|tradeDate=20190103\n", 2};
    const std::pair<std::string, int32_t> neededFailed{"update dataneeded failed!ret=7|tradeDate=20190103", 2};
    // Each rebuild is tried three times, each failure is reported, then a final message follows.
    // Bars and fields are prepared even though both rebuilds failed.
    EXPECT_EQ(engine->messages(), (Messages{baseFailed, baseFailed, baseFailed,
                                            {"update database final failed!ret=5|tradeDate=20190103\n", 1},
                                            neededFailed, neededFailed, neededFailed,
                                            {"update database final failed!ret=7|tradeDate=20190103\n", 1}}));
    EXPECT_EQ(steps.calls(), (std::vector<std::string>{"clear", "base", "base", "base", "needed", "needed", "needed",
                                                       "bars 20190103", "fields 20190103"}));
}

TEST_F(TradeDatePreparationTest, LiveRebuildsThatSucceedAreToldOnce) {
    preparation.prepareHistoryData(20190103);
    EXPECT_EQ(engine->messages(), (Messages{{"Update daily data succ!20190103", 4}}));
    EXPECT_EQ(steps.calls(),
              (std::vector<std::string>{"clear", "base", "needed", "bars 20190103", "fields 20190103"}));
}

TEST_F(TradeDatePreparationTest, LivePreparationEndsWhenTheEngineIsGoneOrOnStop) {
    steps.baseCode = 5;
    steps.setEngine(nullptr);
    // With no engine, the first failed base rebuild ends the preparation: no retry, no needed
    // rebuild, no bars or fields.
    preparation.prepareHistoryData(20190103);
    EXPECT_EQ(steps.calls(), (std::vector<std::string>{"clear", "base"}));

    // A stop during the pause ends it at once, long before the pause would.
    steps.setEngine(engine);
    preparation.setRetryPauseMs(600000);
    std::thread stopper([&] {
        // Stops only once the first failure message is out, so the stop lands in the pause after
        // the first attempt. With a ten-minute pause the test would hang if stop() did not cut it
        // short.
        kolvex3test::waitUntil([&] { return !engine->messages().empty(); });
        preparation.stop();
    });
    preparation.prepareHistoryData(20190104);
    stopper.join();
    // One message and no second base call show the retry loop ended at the stop.
    EXPECT_EQ(engine->messages().size(), 1u);
    EXPECT_EQ(steps.calls().back(), "base");
}

// A back-test date skips the clearing, both rebuilds and every message.
TEST_F(TradeDatePreparationTest, BackTestDatePreparesBarsThenFieldsOnly) {
    backTest(20190102, 20190104);
    preparation.prepareHistoryData(20190103);
    EXPECT_TRUE(engine->messages().empty());
    EXPECT_EQ(steps.calls(), (std::vector<std::string>{"bars 20190103", "fields 20190103"}));
}

TEST_F(TradeDatePreparationTest, BackTestThreadPreparesTheRangeAheadOfTheWaiter) {
    backTest(20181231, 20190104);
    preparation.startBackTestThread();
    // The waiter gets 0 for 20190101 although the call list below shows that date never prepared.
    EXPECT_EQ(preparation.waitForTradeDate(20190101), 0) << "a holiday needs no data";
    EXPECT_EQ(preparation.waitForTradeDate(20190103), 0);
    // At least, not equal: the thread may already have moved on to a later date.
    EXPECT_GE(steps.lastPreparedFieldDate(), 20190103);
    preparation.join();
    // Dates come strictly in order, bars before fields for each, with only 20190101 of the range
    // left out.
    EXPECT_EQ(steps.calls(),
              (std::vector<std::string>{"bars 20181231", "fields 20181231", "bars 20190102", "fields 20190102",
                                        "bars 20190103", "fields 20190103", "bars 20190104", "fields 20190104"}));
    // Beyond the range nothing will come: the waiter is told at once.
    EXPECT_EQ(preparation.waitForTradeDate(20190107), ryn::ENO_DATA_NOT_READY);
    EXPECT_TRUE(engine->exits().empty());
}

TEST_F(TradeDatePreparationTest, WaiterFailsAtOnceWhenThePreparationThreadDies) {
    backTest(20190102, 20190110);
    steps.failingDate = 20190103;
    testing::internal::CaptureStdout();
    preparation.startBackTestThread();
    // Waiting for a date after the failing one returns not-ready, rather than hanging, once the
    // thread has died.
    EXPECT_EQ(preparation.waitForTradeDate(20190104), ryn::ENO_DATA_NOT_READY);
    // Waits up to 30 seconds for the engine to be asked to exit before that exit's arguments are
    // checked below.
    ASSERT_TRUE(engine->waitForExit(std::chrono::seconds(30)));
    preparation.join();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("exception:bar host gone"), std::string::npos);
    EXPECT_EQ(engine->exits(), (std::vector<std::pair<int32_t, bool>>{{-1, false}}));
    // No date after the failing one is attempted.
    EXPECT_EQ(steps.calls().back(), "bars 20190103");
}

TEST_F(TradeDatePreparationTest, StopEndsTheWaitAndThePreparation) {
    backTest(20190102, 20190110);
    steps.blockingDate = 20190103;
    preparation.startBackTestThread();
    // Waits until the thread is held inside prepareBars() for 20190103.
    ASSERT_TRUE(kolvex3test::waitUntil([&] { return steps.isBlocked(); }));
    std::thread stopper([&] {
        // The short sleep gives the main thread time to enter waitForTradeDate(), so the stop has
        // to end a wait already in progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        preparation.stop();
    });
    EXPECT_EQ(preparation.waitForTradeDate(20190104), ryn::ENO_DATA_NOT_READY);
    stopper.join();
    // Only now is the held date let go. It finishes its fields, and the stop keeps any later date
    // from starting.
    steps.release();
    preparation.join();
    EXPECT_EQ(steps.calls().back(), "fields 20190103") << "no date after the stop";
}

TEST_F(TradeDatePreparationTest, WaitWithoutAThreadDoesNotHang) {
    backTest(20190102, 20190110);
    // With no preparation thread started, the wait returns not-ready instead of blocking.
    EXPECT_EQ(preparation.waitForTradeDate(20190104), ryn::ENO_DATA_NOT_READY);
}

}  // namespace
