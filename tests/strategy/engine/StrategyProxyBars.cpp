// The engine's bar subscriptions at the stand-in bar host (the day's intervals, the timed daily
// notice, the call at a new trade date) and its history bars from the warm local cache.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/DateUtil.h"
#include "common/StrategyException.h"
#include "event/EventFactory.h"
#include "records/algo/MarketDynamicInfo.h"
#include "records/ryn/EVSubscribe.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "support/KBarBlobs.h"
#include "support/RecordingStrategy.h"
#include "support/SavedRunConfiguration.h"
#include "support/ScopedLogLevel.h"
#include "support/SignalProxyFixture.h"
#include "util/TC_Logger.h"

namespace kolvex3test {
namespace {

constexpr int32_t kSubscribeEventId = 2;
// An id no one uses: its subscription marks the end of what a test sent before it.
constexpr int32_t kMarkerEventId = 4242;
constexpr int32_t kMarketDynamicEventId = 1509;
constexpr int32_t kBeforeOpen = 2;
constexpr int32_t kOpen = 3;
const char* const kStock = "600000.CS";       // ex-rights on 2019-01-15
const char* const kSuspending = "000001.CS";  // suspended 2019-01-10 and 2019-01-11

int64_t localMs(int32_t date, int64_t hours, int64_t minutes) {
    return ryn::DateUtil::dateStrToMs(std::to_string(date)) + (hours * 60 + minutes) * 60 * 1000;
}

// Chooses its focus symbols for the day before the open, as a strategy does.
class FocusingStrategy : public RecordingStrategy {
public:
    // The engine's threads end before this class's members, which its callbacks use, go.
    ~FocusingStrategy() override { stopCallersBeforeDestruction(); }
    explicit FocusingStrategy(std::set<std::string> symbols) : _symbols(std::move(symbols)) {}
    void onBeforeMarketOpen(int32_t tradeDate) override {
        ryn::DataManager::getInstance()->setFocusSymbols("main", _symbols);
        RecordingStrategy::onBeforeMarketOpen(tradeDate);
    }

private:
    const std::set<std::string> _symbols;
};

class StrategyProxyBarsTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const ScopedLogLevel quietLog{"NONE"};

    void SetUp() override {
        prepareBarHostRun(2);
        _config = ryn::StaticConfigManager::getInstance();
        connectFreshDataManager();
        _engine = std::make_shared<RecordingStrategy>();
    }

    void TearDown() override {
        stopDataManager();
        _savedConfiguration.restore();
        _config->backTest = false;
        ryn::Clock::getInstance()->realTimeMode.store(1);
        ryn::Clock::getInstance()->latestEventTime.store(0);
    }

    // A data manager of its own (no required bars, no focus, nothing subscribed) whose bar-host
    // client is connected to the peer.
    void connectFreshDataManager() {
        ryn::DataManager::resetInstance();
        _manager = ryn::DataManager::getInstance();
        _manager->getSignalProxy().initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
        ASSERT_TRUE(waitUntil([&] { return _manager->getSignalProxy().getClient()->isConnected(); }));
    }

    void stopDataManager() {
        _manager->getSignalProxy().stop();
        ryn::DataManager::resetInstance();
    }

    size_t markersSeen() {
        size_t markers = 0;
        for (const ryn::EventPtr& event : _peer.events().receivedEvents()) {
            markers += event->getEventId() == kSubscribeEventId &&
                       event->getObject<ryn::EVSubscribe>().eventId == kMarkerEventId;
        }
        return markers;
    }

    // Sends a marker subscription behind whatever the client sent before and waits until the
    // peer has it: everything sent earlier on the connection has arrived by then.
    void waitForEverythingSent() {
        const size_t before = markersSeen();
        _manager->getSignalProxy().subscribe(kMarkerEventId, "marker");
        ASSERT_TRUE(waitUntil([&] { return markersSeen() > before; }));
    }

    // The run clock of a back-test standing at the time.
    static void setClock(int64_t nowMs) {
        ryn::Clock::getInstance()->realTimeMode.store(0);
        ryn::Clock::getInstance()->latestEventTime.store(nowMs);
    }

    // Fetches the symbol's one-minute bars of the days into the local cache.
    void warmCache(const std::string& symbol, const std::vector<int32_t>& days) {
        for (const int32_t day : days) {
            ASSERT_EQ(_manager->getTradeDayBars(day, {symbol}, 60, [](const std::vector<algo::KBar>&) {}), 0) << day;
        }
    }

    // The stock's history of `count` one-minute bars fails with the code in both forms: the
    // record form raises "getBarsHistory fail: <code>", the consumer form returns the code and
    // hands over nothing.
    void expectHistoryFails(int32_t count, int32_t code) {
        try {
            _engine->getBarsHistory(kStock, 60, count, 0, 0);
            ADD_FAILURE() << "no exception";
        } catch (const ryn::StrategyException& error) {
            EXPECT_EQ(std::string(error.what()), "getBarsHistory fail: " + std::to_string(code));
        }
        bool called = false;
        EXPECT_EQ(
            _engine->getBarsHistory(kStock, 60, count, [&](const std::vector<algo::KBar>&) { called = true; }, 0, 0),
            code);
        EXPECT_FALSE(called);
    }

    BarHostPeer _peer;
    ScratchDirectory _cache{"engine-bars"};
    std::shared_ptr<ryn::StaticConfigManager> _config;
    SavedRunConfiguration _savedConfiguration;
    std::shared_ptr<ryn::DataManager> _manager;
    std::shared_ptr<RecordingStrategy> _engine;
};

TEST_F(StrategyProxyBarsTest, ANewLiveDaySubscribesEveryIntervalAndTheTimedNoticeFromFiveMinutes) {
    struct Case {
        const char* name;
        int64_t matchSeconds;
        int32_t requiredSpan;
        const char* closingTime;  // empty: none set
        int64_t configuredCloseSec;
        std::vector<std::string> subscriptions;
        int64_t noticeSecond;  // 0: no notice registered
        int32_t noticeBarType;
        int32_t noticeInterval;
    };
    const Case cases[] = {
        {"one-minute match", 60, 300, "15:00", 0,
         {"000001.CS_300 on", "000001.CS_60 on", "600000.CS_300 on", "600000.CS_60 on"}, 0, 0, 0},
        {"five-minute match", 300, 60, "15:00", 0,
         {"000001.CS_60 on", "000001.CS_300 on", "600000.CS_60 on", "600000.CS_300 on"}, 54000, 2, 5},
        {"configured close", 300, 60, "15:00", 53700,
         {"000001.CS_60 on", "000001.CS_300 on", "600000.CS_60 on", "600000.CS_300 on"}, 53700, 2, 5},
        {"no closing time", 300, 60, "", 0,
         {"000001.CS_60 on", "000001.CS_300 on", "600000.CS_60 on", "600000.CS_300 on"}, 0, 0, 0},
        {"daily match", 86400, 60, "15:00", 0,
         {"000001.CS_60 on", "000001.CS_86400 on", "600000.CS_60 on", "600000.CS_86400 on"}, 54000, 0, 1},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        _config->setStaticConf(_savedConfiguration.staticConf());
        stopDataManager();
        connectFreshDataManager();
        const size_t subscriptionsBefore = _peer.barSubscriptions().size();
        const size_t noticesBefore = _peer.timingRegistrations().size();
        _config->setMatchInterval(each.matchSeconds);
        if (each.closingTime[0] != '\0') _config->setClosingTime(each.closingTime);
        _config->dailyCloseTime = each.configuredCloseSec;
        _manager->setRequireBars(each.requiredSpan, 240);
        _manager->setFocusSymbols("main", {kStock, kSuspending});

        _engine->subscribeBarUpdate(20190104);
        waitForEverythingSent();
        const std::vector<std::string> subscriptions = _peer.barSubscriptions();
        EXPECT_EQ(std::vector<std::string>(subscriptions.begin() + subscriptionsBefore, subscriptions.end()),
                  each.subscriptions);
        auto notices = _peer.timingRegistrations();
        notices.erase(notices.begin(), notices.begin() + noticesBefore);
        if (each.noticeSecond == 0) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].notifyTimeSec, each.noticeSecond);
        EXPECT_EQ(notices[0].symbols, (std::vector<std::string>{kSuspending, kStock}));
        EXPECT_EQ(notices[0].barType, each.noticeBarType);
        EXPECT_EQ(notices[0].interval, each.noticeInterval);
    }
}

TEST_F(StrategyProxyBarsTest, TheMatchIntervalAmongTheRequiredOnesIsSubscribedOnce) {
    _manager->setRequireBars(60, 240);  // one minute, two trade days
    _config->setMatchInterval(60);
    _config->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.gran.front().prepareTradeDate = 2; });
    _manager->setFocusSymbols("main", {kStock});
    _engine->subscribeBarUpdate(20190104);
    waitForEverythingSent();
    EXPECT_EQ(_peer.barSubscriptions(), std::vector<std::string>{"600000.CS_60 on"});
}

TEST_F(StrategyProxyBarsTest, ABackTestSubscribesNothing) {
    _config->backTest = true;
    _config->setMatchInterval(300);
    _config->setClosingTime("15:00");
    _manager->setFocusSymbols("main", {kStock});
    _engine->subscribeBarUpdate(20190104);
    waitForEverythingSent();
    EXPECT_TRUE(_peer.barSubscriptions().empty());
    EXPECT_TRUE(_peer.timingRegistrations().empty());
}

// The live trade-date switch subscribes the symbols the strategy chose before the open; a
// market-state change on the day subscribes nothing.
TEST_F(StrategyProxyBarsTest, TheLiveTradeDateSwitchSubscribesTheChosenSymbols) {
    _config->setMatchInterval(60);
    auto engine = std::make_shared<FocusingStrategy>(std::set<std::string>{kStock});
    const auto marketDynamic = [](int32_t mst) {
        const ryn::EventPtr event = ryn::createEvent(kMarketDynamicEventId);
        algo::MarketDynamicInfo& info = event->getObject<algo::MarketDynamicInfo>();
        info.tradeDate = 20190104;
        info.mst = mst;
        info.timeStamp = localMs(20190104, 8, 30);
        return event;
    };
    engine->processMarketDynmaic(marketDynamic(kBeforeOpen));
    waitForEverythingSent();
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"onBeforeMarketOpen 20190104"});
    EXPECT_EQ(_peer.barSubscriptions(), std::vector<std::string>{"600000.CS_60 on"});

    _manager->setFocusSymbols("main", {kSuspending});
    engine->processMarketDynmaic(marketDynamic(kOpen));
    waitForEverythingSent();
    EXPECT_EQ(_peer.barSubscriptions(), std::vector<std::string>{"600000.CS_60 on"});
}

// 240 one-minute bars are one stock trading day: the history up to the close is that day's bars
// as the bar host served them, and more reach into the day before.
TEST_F(StrategyProxyBarsTest, HistoryComesFromTheWarmCacheOldestFirst) {
    _manager->setRequireBars(60, 240);
    warmCache(kStock, {20190103, 20190104});
    setClock(localMs(20190104, 15, 0));
    const std::vector<algo::KBar> day = BarHostPeer::bars(kStock, 20190104, 2, 1);
    const std::vector<algo::KBar> dayBefore = BarHostPeer::bars(kStock, 20190103, 2, 1);
    ASSERT_EQ(day.size(), 240u);

    const std::vector<ryn::RynBar> bars = _engine->getBarsHistory(kStock, 60, 240, 0, 0);
    ASSERT_EQ(bars.size(), 240u);
    for (size_t index = 0; index < bars.size(); ++index) {
        ASSERT_EQ(bars[index].timeStop, day[index].timeStop) << index;
        ASSERT_EQ(bars[index].close, day[index].close) << index;
        ASSERT_FALSE(bars[index].isSuspended) << index;
    }
    EXPECT_EQ(bars.back().timeStr, ryn::DateUtil::msToStamp(localMs(20190104, 15, 0)));

    const std::vector<ryn::RynBar> longer = _engine->getBarsHistory(kStock, 60, 300, 0, 0);
    ASSERT_EQ(longer.size(), 300u);
    EXPECT_EQ(longer.front().timeStop, dayBefore[180].timeStop);
    EXPECT_EQ(longer[60].timeStop, day.front().timeStop);

    // The consumer form delivers the same bars as the cache's records.
    std::vector<algo::KBar> delivered;
    EXPECT_EQ(_engine->getBarsHistory(
                  kStock, 60, 240, [&](const std::vector<algo::KBar>& consumed) { delivered = consumed; }, 0, 0),
              0);
    ASSERT_EQ(delivered.size(), 240u);
    EXPECT_EQ(delivered.front().timeStop, day.front().timeStop);
    EXPECT_EQ(delivered.back().close, day.back().close);
}

// Suspended days have no bars: their slots are filled flat at the last close before them, unless
// the caller skips the fill.
TEST_F(StrategyProxyBarsTest, SuspendedDaysAreFilledFlatUnlessSkipped) {
    _manager->setRequireBars(60, 240);
    warmCache(kSuspending, {20190109});
    setClock(localMs(20190111, 15, 0));
    const std::vector<algo::KBar> lastTraded = BarHostPeer::bars(kSuspending, 20190109, 2, 1);

    const std::vector<ryn::RynBar> bars = _engine->getBarsHistory(kSuspending, 60, 500, 0, 0);
    ASSERT_EQ(bars.size(), 500u);
    EXPECT_EQ(bars.front().timeStop, lastTraded[220].timeStop);
    EXPECT_FALSE(bars[19].isSuspended);
    for (size_t index = 20; index < bars.size(); ++index) {
        ASSERT_TRUE(bars[index].isSuspended) << index;
        ASSERT_EQ(bars[index].open, lastTraded.back().close) << index;
        ASSERT_EQ(bars[index].volume, 0) << index;
    }
    EXPECT_EQ(bars[20].tradeDate, 20190110);
    EXPECT_EQ(bars.back().timeStop, localMs(20190111, 15, 0));
    EXPECT_EQ(bars.back().timeStr, ryn::DateUtil::msToStamp(localMs(20190111, 15, 0)));

    const std::vector<ryn::RynBar> asRead = _engine->getBarsHistory(kSuspending, 60, 500, 0, 1);
    ASSERT_EQ(asRead.size(), 240u);
    EXPECT_EQ(asRead.back().timeStop, lastTraded.back().timeStop);
}

// Prices before an ex-rights date are adjusted on request; the ex-date's own bars stay as read.
TEST_F(StrategyProxyBarsTest, HistoryIsPriceAdjustedOnRequest) {
    _manager->setRequireBars(60, 240);
    warmCache(kStock, {20190114, 20190115});
    setClock(localMs(20190115, 15, 0));
    const std::vector<ryn::RynBar> real = _engine->getBarsHistory(kStock, 60, 480, 0, 0);
    const std::vector<ryn::RynBar> adjusted = _engine->getBarsHistory(kStock, 60, 480, 1, 0);
    ASSERT_EQ(real.size(), 480u);
    ASSERT_EQ(adjusted.size(), 480u);
    EXPECT_EQ(real.front().tradeDate, 20190114);
    EXPECT_NEAR(real.front().close / adjusted.front().close, 1.1, 1e-4);  // adjusted prices are rounded
    EXPECT_EQ(real.back().close, adjusted.back().close);
}

// A day of the cache that cannot be read, and that the bar host cannot deliver again, fails the
// history that reaches it with the code of that fetch: the bars of the later days alone would be
// a wrong history. Shorter reads are not touched. Later history reads fail at once with that code;
// once a day query has fetched the day again, the history is whole.
TEST_F(StrategyProxyBarsTest, HistoryReachingADayThatCannotBeReadReportsItsCode) {
    _manager->setRequireBars(60, 240);
    warmCache(kStock, {20190103, 20190104});
    ASSERT_EQ(kbar_blobs::RawDatabase(_cache.path() + "/2019/20190103")
                  .exec("UPDATE BAR SET data=CAST('not a bar group' AS BLOB)"),
              SQLITE_OK);
    setClock(localMs(20190104, 15, 0));
    _peer.setBadGroup(kStock, BarHostPeer::BadGroup::notDecoding);

    EXPECT_EQ(_engine->getBarsHistory(kStock, 60, 240, 0, 0).size(), 240u);
    _manager->getSignalProxy().setRefetchClock([] { return int64_t{0}; });  // the back-off never runs out
    expectHistoryFails(300, 11);

    // The day whose fetch failed is not asked again by the history reads within its back-off,
    // but by a day query.
    _peer.setBadGroup(kStock, BarHostPeer::BadGroup::none);
    const int32_t requests = _peer.barSetRequestCount();
    expectHistoryFails(300, 11);
    EXPECT_EQ(_peer.barSetRequestCount(), requests);
    ASSERT_EQ(_manager->getTradeDayBars(20190103, {kStock}, 60, [](const std::vector<algo::KBar>&) {}), 0);
    EXPECT_EQ(_engine->getBarsHistory(kStock, 60, 300, 0, 0).size(), 300u);
}

// A day whose bars the bar host sent spoiled (refused by the store) is not a day without trades:
// the history that reaches it reports the code in both forms, where it used to be the day
// before's close repeated as flat suspended bars. Once the day is fetched, the history is real.
TEST_F(StrategyProxyBarsTest, HistoryReachingARefusedDayReportsItsCodeInsteadOfFlatBars) {
    _manager->setRequireBars(60, 240);
    warmCache(kStock, {20190103});
    _peer.setBadGroup(kStock, BarHostPeer::BadGroup::outOfOrder);
    // 208: the code of bars out of order.
    ASSERT_EQ(_manager->getTradeDayBars(20190104, {kStock}, 60, [](const std::vector<algo::KBar>&) {}), 208);
    setClock(localMs(20190104, 15, 0));
    expectHistoryFails(240, 208);

    _peer.setBadGroup(kStock, BarHostPeer::BadGroup::none);
    warmCache(kStock, {20190104});
    const std::vector<ryn::RynBar> bars = _engine->getBarsHistory(kStock, 60, 240, 0, 0);
    ASSERT_EQ(bars.size(), 240u);
    EXPECT_EQ(bars.front().tradeDate, 20190104);
    for (const ryn::RynBar& bar : bars) EXPECT_FALSE(bar.isSuspended);
}

TEST_F(StrategyProxyBarsTest, HistoryOutsideTheRequiredSpansOrTheCacheIsRefusedOrEmpty) {
    _manager->setRequireBars(60, 240);
    _manager->setRequireBars(300, 48);
    setClock(localMs(20190104, 15, 0));
    try {
        _engine->getBarsHistory(kStock, 120, 10, 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "This bar timespan is not required,please call function 'setRequire'!");
    }
    EXPECT_TRUE(_engine->getBarsHistory("NOSUCH.CS", 60, 10, 0, 0).empty());
    EXPECT_TRUE(_engine->getBarsHistory(kStock, 300, 10, 0, 0).empty());  // nothing cached
    bool called = false;
    EXPECT_EQ(_engine->getBarsHistory(kStock, 60, 10, [&](const std::vector<algo::KBar>&) { called = true; }, 0, 0), 0);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kolvex3test
