// Bar preparation against the stand-in bar host: the first pass over the required days (across a
// holiday), the one-day next pass, requests only for what the store lacks, time-outs with their
// warnings and exit request, not-ready answers, stop during a long wait, and the console of a
// first pass that an exit request stops.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "refdata/MarketSessionManager.h"
#include "support/CalendarFixture.h"
#include "support/KBarBlobs.h"
#include "support/LoggedOutput.h"
#include "support/MinuteHistoryRequest.h"
#include "support/RecordedConsole.h"
#include "support/SignalProxyFixture.h"
#include "util/TC_FileUtil.h"

namespace kolvex3test::signal_proxy_preparation {
namespace {

const char* const kStock = "600000.CS";

algo::KBarReq minuteHistory(int32_t date, uint32_t count) { return minuteHistoryRequest(kStock, date, count); }

algo::KBarSetReq minuteDay(int32_t date) {
    algo::KBarSetReq request;
    request.symbols = {kStock};
    request.tradeDate = date;
    request.barType = 2;
    request.interval = 1;
    return request;
}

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

    // A preparation of daily bars started on another thread and held in its first request, which
    // the silent bar host leaves to a time-out of a minute.
    std::future<void> preparationHeldInItsFirstRequest() {
        ryn::StaticConfigManager::getInstance()->timeOut = 60000;
        _proxy->setRequireBars(86400, 5);
        _peer.setSilent(true);
        auto preparation = std::async(std::launch::async, [this] { _proxy->prepareHistoryBarData(20190110); });
        EXPECT_TRUE(waitUntil([&] { return _peer.barSetRequestCount() == 1; }));
        return preparation;
    }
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
    _proxy->setSecondsOfDayClock([] { return 0; });  // midnight: not in trading hours
    EXPECT_FALSE(_proxy->startThread(20190110));
    // Five trading days before 2019-01-10 (the largest depth so far, also for the daily bars).
    EXPECT_EQ(_proxy->getKBarStore()->minTradeDate, 20190103);
}

// A live run starts in trading hours between the earliest open and the latest close (+10 s) of
// its trade markets, by the second of the day the handed clock reads: EARLY trades 09:30-11:30,
// LATE 13:00-15:00 (together 09:30-15:00), AHEAD 21:00-23:00.
TEST_F(SignalProxyPreparation, AStartBetweenTheEarliestOpenAndTheLatestCloseIsInTrading) {
    const auto market = [](const std::string& name, int64_t open, int64_t close) {
        algo::MarketOpenSession session;
        session.marketName = name;
        session.exchange = name;
        session.openDateInfo = calendar_fixture::schedule(0, 86400, open, close, {});
        return session;
    };
    ryn::MarketSessionManager::getInstance()->setData(
        {market("EARLY", 34200, 41400), market("LATE", 46800, 54000), market("AHEAD", 75600, 82800)}, {});
    const std::string warning = "!!!!!!!!!!!!!!!warnning:[start in trading time] !!!!!!!!!!!!!!!!!\n";
    const std::string earlyAndLate = "|markets=EARLY LATE |openSec=34200|closeSec=54000\n";
    struct Case {
        const char* name;
        std::vector<std::string> markets;
        bool backTest;
        int64_t now;
        bool inTrading;
        std::string logged;  // empty: nothing logged
    };
    const Case cases[] = {
        {"09:35", {"EARLY", "LATE"}, false, 34500, true, "start in trading!nowSec=34500" + earlyAndLate},
        {"between the markets' hours", {"EARLY", "LATE"}, false, 43200, true,
         "start in trading!nowSec=43200" + earlyAndLate},
        {"within the grace after the close", {"EARLY", "LATE"}, false, 54005, true,
         "start in trading!nowSec=54005" + earlyAndLate},
        {"at the grace's end", {"EARLY", "LATE"}, false, 54010, false, "start normal!nowSec=54010" + earlyAndLate},
        {"at the open exactly", {"EARLY", "LATE"}, false, 34200, false, "start normal!nowSec=34200" + earlyAndLate},
        {"at midnight", {"EARLY", "LATE"}, false, 0, false, "start normal!nowSec=0" + earlyAndLate},
        {"before the open", {"AHEAD"}, false, 34500, false,
         "start normal!nowSec=34500|markets=AHEAD |openSec=75600|closeSec=82800\n"},
        {"a back-test", {"EARLY", "LATE"}, true, 34500, false, ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        owner().tradeMarkets = each.markets;
        setBackTest(each.backTest);
        _proxy->setSecondsOfDayClock([&] { return each.now; });
        bool inTrading = !each.inTrading;
        const std::string output =
            outputWhileLogging("INFO", [&] { inTrading = _proxy->checkStartInTrading(20190110); });
        EXPECT_EQ(inTrading, each.inTrading);
        EXPECT_EQ(occurrences(output, warning), each.inTrading ? 1u : 0u) << output;
        if (each.logged.empty()) {
            EXPECT_EQ(output.find("nowSec="), std::string::npos) << output;
        } else {
            EXPECT_NE(output.find("|" + each.logged), std::string::npos) << output;
        }
    }
}

TEST_F(SignalProxyPreparation, NotReadyIsAskedAgainAfterTheTimeOut) {
    // The pause after a not-ready answer, and the reply's time-out: long enough that a loaded
    // machine's reply is never counted as a time-out.
    ryn::StaticConfigManager::getInstance()->timeOut = 1000;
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
    // The preparation is stopped on its own thread at the third exit, before it can wait out
    // another time-out: a stop from the test thread would race the next time-out's exit.
    engine->setOnExit([&](std::size_t exitCount) {
        if (exitCount == 3) _proxy->stop();
    });
    auto preparation = std::async(std::launch::async, [&] {
        return _proxy->prepareTradeDateBarData(20190102, {kStock}, requiredDaily());
    });
    // The third time-out asks for the exit; the fifth forces a reconnect first.
    ASSERT_TRUE(waitUntil([&] { return engine->exits().size() >= 3; }, std::chrono::seconds(60)));
    EXPECT_EQ(_peer.events().transport().acceptedCount(), 2);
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

// A store that cannot write (here its folder is a file) shows each failed save on the console and
// ends a back-test with the store's code: its results would be wrong. A live run is only told.
TEST_F(SignalProxyPreparation, BarsThatCannotBeStoredEndTheBackTestWithTheStoresCode) {
    const std::string blocked = _cache.path() + "/blocked";
    ASSERT_EQ(sdkzif::TC_FileUtil::writeAll(blocked, "not a folder"), 0);
    ryn::SignalProxy proxy(_owner);
    proxy.initSignalProxy("user1", "127.0.0.1", _peer.port(), blocked);
    ASSERT_TRUE(waitUntil([&] { return proxy.getClient()->isConnected(); }));
    proxy.setRequireBars(86400, 0);
    const std::string failed =
        "Save bars to local cache failed!tradedate=20190102,bartype=KB_DAILY,interval=1|Open sqlite handle failed "
        "eno=204\n";
    for (const bool backTest : {false, true}) {
        SCOPED_TRACE(backTest ? "back-test" : "live");
        setBackTest(backTest);
        const auto engine = attachEngine();
        testing::internal::CaptureStdout();
        EXPECT_EQ(proxy.prepareTradeDateBarData(20190102, {kStock}, _owner.getRequireBars().at(0)), 0);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find(failed), std::string::npos) << console;
        const std::vector<std::pair<int32_t, bool>> expected =
            backTest ? std::vector<std::pair<int32_t, bool>>{{204, false}} : std::vector<std::pair<int32_t, bool>>{};
        EXPECT_EQ(engine->exits(), expected);
    }
    proxy.stop();
}

// A day whose groups were refused (or whose fetch failed) is not a day without trades: the
// history reads that reach it report the code instead of passing over it (the strategy would
// get the day before's close as flat suspended bars), until a preparation stores the day.
TEST_F(SignalProxyPreparation, HistoryReadsReportADayThatCouldNotBePrepared) {
    ryn::StaticConfigManager::getInstance()->fetchDataRetryCount = 1;
    _proxy->setRequireBars(60, 240);
    const algo::BarInterval minutes = _owner.getRequireBars().at(0);
    ASSERT_EQ(_proxy->prepareTradeDateBarData(20190103, {kStock}, minutes), 0);
    std::vector<algo::KBar> bars;

    // Each with the code of its fault: bars out of order, a group that does not decode.
    const std::pair<BarHostPeer::BadGroup, int> refusals[] = {{BarHostPeer::BadGroup::outOfOrder, 208},
                                                              {BarHostPeer::BadGroup::notDecoding, 11}};
    for (const auto& [bad, code] : refusals) {
        _peer.setBadGroup(kStock, bad);
        outputWhileLogging("NONE", [&] { _proxy->prepareTradeDateBarData(20190104, {kStock}, minutes); });
        bars.push_back(algo::KBar());
        EXPECT_EQ(_proxy->getBars(minuteHistory(20190104, 240), bars), code);
        EXPECT_TRUE(bars.empty());
    }
    _peer.setBadGroup(kStock, BarHostPeer::BadGroup::none);
    _peer.setResultCode(5);
    outputWhileLogging("NONE", [&] { _proxy->prepareTradeDateBarData(20190104, {kStock}, minutes); });
    EXPECT_EQ(_proxy->getBars(minuteHistory(20190104, 240), bars), 5);
    EXPECT_EQ(_proxy->getBars(minuteHistory(20190103, 240), bars), 0);  // a read that does not reach it

    _peer.setResultCode(0);
    ASSERT_EQ(_proxy->prepareTradeDateBarData(20190104, {kStock}, minutes), 0);
    ASSERT_EQ(_proxy->getBars(minuteHistory(20190104, 240), bars), 0);
    EXPECT_TRUE(bars == BarHostPeer::bars(kStock, 20190104, 2, 1));
}

// A sound reply answers for every symbol it was asked for: one it carries no group for has no
// bars that day, whatever an attempt before it (here one that timed out) left noted. The history
// reads over the day pass over it as a day without bars instead of failing for the whole run.
TEST_F(SignalProxyPreparation, ASoundReplyAfterATimeOutLeavesNoSymbolUnfetched) {
    ryn::StaticConfigManager::getInstance()->timeOut = 300;
    attachEngine();  // told of the time-out
    _proxy->setRequireBars(60, 240);
    const algo::BarInterval minutes = _owner.getRequireBars().at(0);
    const char* const kOther = "600519.CS";
    _peer.setSilent(true);
    auto preparation = std::async(std::launch::async, [&] {
        return _proxy->prepareTradeDateBarData(20190104, {kOther, kStock}, minutes);
    });
    ASSERT_TRUE(waitUntil([&] { return _peer.barSetRequestCount() >= 1; }));
    _peer.setLeftOut(kStock);
    _peer.setSilent(false);
    ASSERT_EQ(preparation.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(preparation.get(), 0);
    EXPECT_EQ(_peer.barSetRequests().back().symbols, (std::vector<std::string>{kOther, kStock}));

    std::vector<algo::KBar> bars;
    EXPECT_EQ(_proxy->getBars(minuteHistory(20190104, 240), bars), 0);
    EXPECT_TRUE(bars.empty());
    algo::KBarReq other = minuteHistory(20190104, 240);
    other.symbol = kOther;
    ASSERT_EQ(_proxy->getBars(other, bars), 0);
    EXPECT_TRUE(bars == BarHostPeer::bars(kOther, 20190104, 2, 1));
}

// One setting, one count: a reply refused every time is asked for once and then
// "fetch_data_retry_count" times again, by the preparation and by the strategy's own fetch alike.
TEST_F(SignalProxyPreparation, TheRetryCountGivesThePreparationAndTheStrategysFetchTheSameAttempts) {
    _proxy->setRequireBars(60, 240);
    const algo::BarInterval minutes = _owner.getRequireBars().at(0);
    _peer.setBadGroup(kStock, BarHostPeer::BadGroup::notDecoding);
    for (const int32_t retries : {1, 3}) {
        SCOPED_TRACE(retries);
        ryn::StaticConfigManager::getInstance()->fetchDataRetryCount = retries;
        const int32_t beforePreparation = _peer.barSetRequestCount();
        outputWhileLogging("NONE", [&] { _proxy->prepareTradeDateBarData(20190104, {kStock}, minutes); });
        EXPECT_EQ(_peer.barSetRequestCount() - beforePreparation, 1 + retries);
        const int32_t beforeFetch = _peer.barSetRequestCount();
        outputWhileLogging("NONE", [&] {
            EXPECT_EQ(_proxy->getTradeDayBars(20190104, {kStock}, 60, [](const std::vector<algo::KBar>&) {}), 11);
        });
        EXPECT_EQ(_peer.barSetRequestCount() - beforeFetch, 1 + retries);
    }
}

// A group stored before such groups were refused (its bars out of order) fails the reads over
// its day while the bar host cannot deliver it again, counts as missing for the next
// preparation, which fetches the day again and overwrites it; the reads then succeed.
TEST_F(SignalProxyPreparation, AStoredGroupThatDoesNotReadIsFetchedAgainAndOverwritten) {
    _proxy->setRequireBars(60, 240);
    const algo::BarInterval minutes = _owner.getRequireBars().at(0);
    ASSERT_EQ(_proxy->prepareTradeDateBarData(20190104, {kStock}, minutes), 0);
    const std::string spoiled =
        BarHostPeer::badGroupBlob(minuteDay(20190104), kStock, BarHostPeer::BadGroup::outOfOrder);
    kbar_blobs::RawDatabase db(_cache.path() + "/2019/20190104");
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "UPDATE BAR SET data=?", -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_blob(statement, 1, spoiled.data(), static_cast<int>(spoiled.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);

    // A fresh client, as after a restart: its store knows nothing of the day yet.
    ryn::SignalProxy restarted(_owner);
    restarted.initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
    ASSERT_TRUE(waitUntil([&] { return restarted.getClient()->isConnected(); }));
    restarted.setRequireBars(60, 240);
    std::vector<algo::KBar> bars;
    ryn::StaticConfigManager::getInstance()->fetchDataRetryCount = 1;
    _peer.setResultCode(5);
    const std::string failed =
        outputWhileLogging("ERROR", [&] { EXPECT_EQ(restarted.getBars(minuteHistory(20190104, 10), bars), 5); });
    _peer.setResultCode(0);
    EXPECT_NE(failed.find("]|kbar group unreadable!barKey=600000.CS_60|tradeDate=20190104|bars not in increasing "
                          "timeStop|index=239"),
              std::string::npos)
        << failed;
    EXPECT_EQ(failed.find("uncompree"), std::string::npos) << failed;

    ASSERT_EQ(restarted.prepareTradeDateBarData(20190104, {kStock}, minutes), 0);
    ASSERT_EQ(_peer.barSetRequestCount(), 4);  // the read's two refused attempts, then the preparation's
    EXPECT_EQ(_peer.barSetRequests().back().symbols, std::vector<std::string>{kStock});
    ASSERT_EQ(restarted.getBars(minuteHistory(20190104, 10), bars), 0);
    const std::vector<algo::KBar> served = BarHostPeer::bars(kStock, 20190104, 2, 1);
    EXPECT_TRUE(bars == std::vector<algo::KBar>(served.end() - 10, served.end()));
    restarted.stop();
}

// The exit request ends the fetch the preparation waits on, and the preparation with it, for
// good; the client stays for the strategy's own calls.
TEST_F(SignalProxyPreparation, AnExitRequestEndsAPreparationLongBeforeItsTimeOut) {
    std::future<void> preparation = preparationHeldInItsFirstRequest();
    _proxy->stopFetching();
    // Far below the 60 s the request would wait.
    EXPECT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(_peer.barSetRequestCount(), 1);
    _proxy->prepareHistoryBarData(20190111);
    EXPECT_EQ(_peer.barSetRequestCount(), 1);
    EXPECT_TRUE(_proxy->getClient()->isConnected());
}

TEST_F(SignalProxyPreparation, StopEndsAPreparationLongBeforeItsTimeOut) {
    std::future<void> preparation = preparationHeldInItsFirstRequest();
    _proxy->stop();
    // Far below the 60 s the request would wait.
    EXPECT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(_peer.barSetRequestCount(), 1);
}

// An exit request (the fetches' stop, from another thread) while a back-test's first pass waits
// for the bars of its last day: the bar's line ends with "terminate" before the request returns,
// so the exit's own lines start on a line of their own; the pass, whose fetch the request ends,
// leaves without drawing on to 100 %.
TEST_F(SignalProxyPreparation, AnExitRequestEndsTheFirstPassBarWithTerminate) {
    setBackTest(true);
    ryn::StaticConfigManager::getInstance()->timeOut = 60000;
    _proxy->setRequireBars(86400, 0);  // 2019-01-02 and, in a back-test, 2019-01-03 itself
    ASSERT_EQ(_proxy->prepareTradeDateBarData(20190102, _owner.poolSymbols, requiredDaily()), 0);
    RecordedConsole console;
    _proxy->setProgressWriter(console.writer());
    _peer.setSilent(true);
    auto preparation = std::async(std::launch::async, [&] { _proxy->prepareHistoryBarData(20190103); });
    ASSERT_TRUE(waitUntil([&] { return requestedDays(_peer).back() == 20190103; }));

    _proxy->stopFetching();
    const std::string stopped = "loading kbar(KB_DAILY) ...\n[>" + std::string(69, ' ') + "] 0 %\r[" +
                                std::string(35, '=') + ">" + std::string(34, ' ') + "] 50 %\rterminate\n";
    EXPECT_EQ(console.text(), stopped);
    // Far below the 60 s the request would wait.
    ASSERT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(console.text(), stopped);
}

}  // namespace
}  // namespace kolvex3test::signal_proxy_preparation
