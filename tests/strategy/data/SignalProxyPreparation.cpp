// Bar preparation against the stand-in bar host: the first pass over the required days (across a
// holiday), the one-day next pass, requests only for what the store lacks, time-outs with their
// warnings and exit request, not-ready answers, and stop during a long wait.
#include <gtest/gtest.h>

#include <future>

#include "support/SignalProxyFixture.h"

namespace kolvex3test {
namespace {

const char* const kStock = "600000.CS";

std::vector<int32_t> requestedDays(const BarHostPeer& peer) {
    std::vector<int32_t> days;
    for (const algo::KBarSetReq& request : peer.barSetRequests()) days.push_back(request.tradeDate);
    return days;
}

class SignalProxyPreparation : public SignalProxyFixture {
protected:
    void SetUp() override {
        SignalProxyFixture::SetUp();
        _owner.poolTradeMarkets = {"CS"};
        _owner.tradeMarkets = {"CS"};
        _owner.poolSymbols = {"000001.CS", kStock};
        connect();
    }

    algo::BarInterval requiredDaily() { return _owner.getRequireBars().at(0); }
    FakeBarClientOwner& owner() { return _owner; }
};

TEST_F(SignalProxyPreparation, FirstPassCoversTheRequiredDaysThenOneDayAtATime) {
    _proxy->setRequireBars(86400, 3);  // 4 trading days
    _proxy->prepareHistoryBarData(20190103);
    // The four trading days before 2019-01-03; 2019-01-01 is a holiday.
    EXPECT_EQ(requestedDays(_peer), (std::vector<int32_t>{20181227, 20181228, 20181231, 20190102}));
    EXPECT_EQ(_peer.barSetRequests().at(0).symbols, (std::vector<std::string>{"000001.CS", kStock}));
    EXPECT_EQ(_proxy->getLastPrepareTradeDate(), 20190102);

    _proxy->prepareHistoryBarData(20190104);  // the next pass: the day before only
    EXPECT_EQ(requestedDays(_peer).size(), 5u);
    EXPECT_EQ(requestedDays(_peer).back(), 20190103);
    _proxy->prepareHistoryBarData(20190104);  // already stored: no request
    EXPECT_EQ(_peer.barSetRequestCount(), 5);
    _proxy->prepareHistoryBarData(20190103);  // not after the last prepared date
    EXPECT_EQ(_peer.barSetRequestCount(), 5);

    // A fresh client (a new data manager) prepares its first pass again, from its store.
    ryn::SignalProxy fresh(_owner);
    fresh.initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
    fresh.prepareHistoryBarData(20190104);
    EXPECT_EQ(fresh.getLastPrepareTradeDate(), 20190103);
    EXPECT_EQ(_peer.barSetRequestCount(), 5);
    fresh.stop();
}

TEST_F(SignalProxyPreparation, WithoutRequiredBarsTheDateCountsAsPrepared) {
    _proxy->prepareHistoryBarData(20190103);
    EXPECT_EQ(_proxy->getLastPrepareTradeDate(), 20190103);
    EXPECT_EQ(_peer.barSetRequestCount(), 0);
}

TEST_F(SignalProxyPreparation, StartFixesTheOldestDateOfTheRequiredBars) {
    owner().addBarInterval(2, 1, 5);
    owner().addBarInterval(2, 5, 0);
    owner().addBarInterval(0, 1, 3);
    _proxy->startThread(20190110);  // in trading hours or not: the wall clock decides
    // Five trading days before 2019-01-10 (the largest depth so far, also for the daily bars).
    EXPECT_EQ(_proxy->getKBarStore()->minTradeDate, 20190103);
}

TEST_F(SignalProxyPreparation, NotReadyIsAskedAgainAfterTheTimeOut) {
    ryn::StaticConfigManager::getInstance()->timeOut = 200;
    _proxy->setRequireBars(86400, 0);
    _peer.queueResultCodes({8});
    EXPECT_EQ(_proxy->prepareTradeDateBarData(20190102, {kStock}, requiredDaily()), 0);
    EXPECT_EQ(_peer.barSetRequestCount(), 2);
    std::set<std::string> stored;
    ASSERT_EQ(_proxy->getKBarStore()->getSymbols(20190102, 0, 1, stored), 0);
    EXPECT_EQ(stored, std::set<std::string>{kStock});
}

TEST_F(SignalProxyPreparation, TimeOutsWarnForceAReconnectAndAskForTheExit) {
    setBackTest(true);
    auto config = ryn::StaticConfigManager::getInstance();
    config->timeOut = 100;
    config->fetchDataRetryCount = 2;
    auto engine = attachEngine();
    _proxy->setRequireBars(86400, 0);
    _peer.setSilent(true);
    auto preparation = std::async(std::launch::async, [&] {
        return _proxy->prepareTradeDateBarData(20190102, {kStock}, requiredDaily());
    });
    // The third time-out asks for the exit; the fifth forces a reconnect first.
    ASSERT_TRUE(waitUntil([&] { return engine->exits().size() >= 3; }, std::chrono::seconds(60)));
    EXPECT_EQ(_peer.events().transport().acceptedCount(), 2);
    _proxy->stop();
    EXPECT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(preparation.get(), 0);

    const auto messages = engine->messages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0].first,
              "Get tradedate bars timeout!You can wait for moment or kill the strategy and try later!"
              "tradedate=20190102,bartype=KB_DAILY,interval=1,require size=1,elapse [0] seconds!");
    EXPECT_EQ(messages[0].second, 2);
    EXPECT_EQ(messages[3].first, "Repeatedly pull data fails, force quit");
    // Every exit request is the preparation's (-1, queued); the forced reconnect asked for none.
    for (const auto& exit : engine->exits()) EXPECT_EQ(exit, std::make_pair(-1, false));
    EXPECT_EQ(engine->exits().size(), 3u);
}

TEST_F(SignalProxyPreparation, StopEndsAPreparationLongBeforeItsTimeOut) {
    ryn::StaticConfigManager::getInstance()->timeOut = 60000;
    _proxy->setRequireBars(86400, 5);
    _peer.setSilent(true);
    auto preparation = std::async(std::launch::async, [&] { _proxy->prepareHistoryBarData(20190110); });
    ASSERT_TRUE(waitUntil([&] { return _peer.barSetRequestCount() == 1; }));
    _proxy->stop();
    // Far below the 60 s the request would wait.
    EXPECT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(_peer.barSetRequestCount(), 1);
}

}  // namespace
}  // namespace kolvex3test
