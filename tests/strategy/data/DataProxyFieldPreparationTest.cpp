// Day-by-day field preparation of the data-host client against the stand-in data host: the first
// pass over the days the required bars reach back to, the one-day later passes, the trade date
// itself in a back-test, not-ready answers asked again, time-outs with their warnings, one forced
// reconnect per five that ends nothing, the exit request past the retry count, other failures
// skipping the field, fields without definition or of another kind, stop during a pause, the
// console of a first pass that an exit request stops, and the field, base-data and season
// requests of the preparation that an exit request ends.
//
// The first pass happens once per client: every test starts with a fresh one.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "records/algo/DailyFieldReq.h"
#include "support/DataProxyFieldsFixture.h"
#include "support/RecordedConsole.h"

namespace kolvex3test::data_proxy_field_preparation {
namespace {

constexpr int32_t kDay = 20190102;
const std::vector<std::string> kPool = {"600000.CS", "000001.CS"};

class DataProxyFieldPreparation : public DataProxyFieldsFixture {
protected:
    void SetUp() override {
        DataProxyFieldsFixture::SetUp();
        _owner.setDataInterfaceMode(false);
        _owner.setPoolSymbols(kPool);
        _owner.setPrepareCount(3);
    }

    // The (trade date, field) of every daily-field request so far.
    std::set<std::pair<int32_t, std::string>> askedDaily() {
        std::set<std::pair<int32_t, std::string>> asked;
        for (const ryn::EventPtr& request : _peer.requests(DataHostPeer::DAILY_FIELD_REQ)) {
            const auto& fieldRequest = request->getObject<algo::DailyFieldReq>();
            asked.emplace(fieldRequest.tradeDate, fieldRequest.field);
        }
        return asked;
    }

    std::set<int32_t> askedDays(int32_t requestId) {
        std::set<int32_t> days;
        for (const ryn::EventPtr& request : _peer.requests(requestId)) {
            days.insert(request->getObject<algo::DailyFieldReq>().tradeDate);
        }
        return days;
    }

    std::set<std::string> stored(const std::string& field, int32_t day) {
        std::set<std::string> symbols;
        _proxy->getDataHelper().getDailyFieldSymbolInLocal(day, field, symbols);
        return symbols;
    }
};

TEST_F(DataProxyFieldPreparation, FirstPassCoversTheRequiredDaysThenOneDayAtATime) {
    _proxy->prepareHistoryDailyFieldData(20190103);
    // Three trading days before 2019-01-03 (2019-01-01 is a holiday), not the date itself.
    const std::set<int32_t> firstDays = {20181228, 20181231, 20190102};
    EXPECT_EQ(askedDays(DataHostPeer::DAILY_FIELD_REQ), firstDays);
    EXPECT_EQ(askedDays(DataHostPeer::DAILY_TABLE_FIELD_REQ), firstDays);
    EXPECT_EQ(askedDaily().size(), 6u);  // pe and turnover_rate each day
    EXPECT_EQ(stored("pe", 20181228), (std::set<std::string>{"000001.CS", "600000.CS"}));
    EXPECT_EQ(_proxy->getLastPrepareFieldDate(), 20190102);

    _proxy->prepareHistoryDailyFieldData(20190104);  // the later pass: the day before only
    EXPECT_EQ(*askedDays(DataHostPeer::DAILY_FIELD_REQ).rbegin(), 20190103);
    EXPECT_EQ(askedDaily().size(), 8u);
    EXPECT_EQ(_proxy->getLastPrepareFieldDate(), 20190103);

    const int32_t requests = _peer.requestCount(DataHostPeer::DAILY_FIELD_REQ);
    _proxy->prepareHistoryDailyFieldData(20190103);  // not after the last prepared date
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), requests);
}

TEST_F(DataProxyFieldPreparation, AFreshClientRunsItsOwnFirstPass) {
    _proxy->prepareHistoryDailyFieldData(20190103);
    ryn::DataProxy fresh(_owner);
    fresh.initDataProxy("user1", "127.0.0.1", _peer.port(), _data.path());
    fresh.setRequireFields({"pe"});
    ASSERT_EQ(fresh.rebuildDataNeeded(true), 0);
    const int32_t before = _peer.requestCount(DataHostPeer::DAILY_FIELD_REQ);
    fresh.prepareHistoryDailyFieldData(20190107);
    // Its first pass covers the three days before again (a later pass would cover 2019-01-04
    // only); 2019-01-02 is in the shared store already.
    EXPECT_EQ(fresh.getLastPrepareFieldDate(), 20190104);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), before + 2);
    fresh.stop();
}

TEST_F(DataProxyFieldPreparation, BackTestPreparesTheTradeDateToo) {
    setBackTest(true);
    _proxy->prepareHistoryDailyFieldData(20190103);
    EXPECT_EQ(*askedDays(DataHostPeer::DAILY_FIELD_REQ).rbegin(), 20190103);
    EXPECT_EQ(_proxy->getLastPrepareFieldDate(), 20190103);
}

TEST_F(DataProxyFieldPreparation, WithoutDailyFieldsTheDateCountsAsPrepared) {
    ryn::DataProxy bare(_owner);
    bare.prepareHistoryDailyFieldData(20190103);
    EXPECT_EQ(bare.getLastPrepareFieldDate(), 20190103);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 0);
}

TEST_F(DataProxyFieldPreparation, NotReadyIsAskedAgainUntilReady) {
    // The pause after a not-ready answer, and the reply's time-out: long enough that a loaded
    // machine's reply is never counted as a time-out.
    setTimeOut(1000);
    const auto engine = attachEngine();
    _peer.queueResultCodes(DataHostPeer::DAILY_FIELD_REQ, {8, 8});
    EXPECT_EQ(_proxy->prepareTradeDateFieldData(kDay, {"pe"}, kPool), 0);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 3);
    EXPECT_EQ(stored("pe", kDay), (std::set<std::string>{"000001.CS", "600000.CS"}));
    EXPECT_TRUE(engine->messages().empty());  // no time-out was counted
}

TEST_F(DataProxyFieldPreparation, OtherFailuresSkipTheFieldForThatDay) {
    _peer.queueResultCodes(DataHostPeer::DAILY_FIELD_REQ, {3});
    EXPECT_EQ(_proxy->prepareTradeDateFieldData(kDay, {"pe", "turnover_rate"}, kPool), 0);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 2);
    EXPECT_TRUE(stored("pe", kDay).empty());
    EXPECT_EQ(stored("turnover_rate", kDay).size(), 2u);
}

TEST_F(DataProxyFieldPreparation, FieldWithoutDefinitionEndsTheDayAndOtherKindsAreSkipped) {
    // 601360.CS is asked for without any check of the field, so the missing definition shows.
    EXPECT_EQ(_proxy->prepareTradeDateFieldData(kDay, {"ghost", "pe"}, {"601360.CS"}), 9);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 0);
    // A season field is no daily field: reported and skipped; the next field goes on.
    EXPECT_EQ(_proxy->prepareTradeDateFieldData(kDay, {"net_profit", "pe"}, kPool), 0);
    EXPECT_EQ(askedDaily(), (std::set<std::pair<int32_t, std::string>>{{kDay, "pe"}}));
}

TEST_F(DataProxyFieldPreparation, TimeOutsWarnReconnectWithoutEndingTheRunAndThenAskForTheExit) {
    setBackTest(true);
    setTimeOut(100);
    ryn::StaticConfigManager::getInstance()->fetchDataRetryCount = 6;
    const auto engine = attachEngine();
    _peer.setKnob(DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::Knob::silence());
    auto preparation =
        std::async(std::launch::async, [&] { return _proxy->prepareTradeDateFieldData(kDay, {"pe"}, kPool); });
    // The seventh time-out is past the retry count; the fifth forced one reconnect first.
    ASSERT_TRUE(engine->waitForExit(std::chrono::seconds(60)));
    EXPECT_EQ(_peer.events().transport().acceptedCount(), 2);
    _proxy->stop();
    ASSERT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(preparation.get(), 0);

    const auto messages = engine->messages();
    ASSERT_GE(messages.size(), 8u);
    for (std::size_t index = 0; index < 7; ++index) {
        EXPECT_EQ(messages[index].first.rfind("Get field timeout!", 0), 0u) << index;
        EXPECT_EQ(messages[index].second, 2);
    }
    EXPECT_EQ(messages[0].first,
              "Get field timeout!You can wait for moment or kill the strategy and try later!"
              "ret=9999tradedate=20190102,field=pe,require size=2,elapse [0] seconds!");
    EXPECT_EQ(messages[7], std::make_pair(std::string("Repeatedly pull data fails, force quit"), 2));
    // Every exit request is the retry rule's (-1, queued): the forced reconnect's close asked for none.
    int32_t quits = 0;
    for (const auto& message : messages) quits += message.first == "Repeatedly pull data fails, force quit" ? 1 : 0;
    const auto exits = engine->exits();
    EXPECT_EQ(static_cast<int32_t>(exits.size()), quits);
    for (const auto& exit : exits) EXPECT_EQ(exit, std::make_pair(-1, false));
}

TEST_F(DataProxyFieldPreparation, StopEndsAPauseLongBeforeItWouldEnd) {
    setTimeOut(60000);  // the pause after a not-ready answer
    _peer.queueResultCodes(DataHostPeer::DAILY_FIELD_REQ, {8});
    auto preparation =
        std::async(std::launch::async, [&] { return _proxy->prepareTradeDateFieldData(kDay, {"pe"}, kPool); });
    ASSERT_TRUE(waitUntil([&] { return _peer.requestCount(DataHostPeer::DAILY_FIELD_REQ) == 1; }));
    _proxy->stop();
    // Far below the 60 s the pause would last.
    ASSERT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(preparation.get(), 0);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 1);
}

// An exit request (the fetches' stop, from another thread) while a back-test's first pass waits
// for the fields of its last day: the bar's line ends with "terminate" before the request
// returns, although the pass is still held in its fetch, so the exit's own lines start on a line
// of their own; the pass, once its fetch ends, leaves without drawing on to 100 %.
TEST_F(DataProxyFieldPreparation, AnExitRequestEndsTheFirstPassBarWithTerminate) {
    setBackTest(true);
    setTimeOut(60000);
    _owner.setPrepareCount(1);  // 2019-01-02 and, in a back-test, 2019-01-03 itself
    std::set<std::string> fields = _proxy->getRequireDailyFields();
    const std::set<std::string> tableFields = _proxy->getRequireDailyTableFields();
    fields.insert(tableFields.begin(), tableFields.end());
    ASSERT_EQ(_proxy->prepareTradeDateFieldData(kDay, fields, kPool), 0);
    RecordedConsole console;
    _proxy->setProgressWriter(console.writer());
    _peer.setKnob(DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::Knob::silence());
    auto preparation = std::async(std::launch::async, [&] { _proxy->prepareHistoryDailyFieldData(20190103); });
    ASSERT_TRUE(waitUntil([&] { return askedDays(DataHostPeer::DAILY_FIELD_REQ).count(20190103) == 1; }));

    _proxy->stopFetching();
    const std::string stopped = "loading data ...\n[>" + std::string(69, ' ') + "] 0 %\r[" + std::string(35, '=') +
                                ">" + std::string(34, ' ') + "] 50 %\rterminate\n";
    EXPECT_EQ(console.text(), stopped);
    _proxy->stop();  // the termination after the exit: the held fetch ends
    ASSERT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(console.text(), stopped);
}

// An exit request ends the field request the preparation waits on at once, not at its time-out
// (in a live run the interpreter's thread prepares the trade date), and the preparation with it;
// the client stays, and the strategy's own requests afterwards are answered as usual.
TEST_F(DataProxyFieldPreparation, AnExitRequestEndsThePreparationsFieldRequestAtOnce) {
    setTimeOut(60000);
    _peer.setKnob(DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::Knob::silence());
    auto preparation = std::async(std::launch::async, [&] { _proxy->prepareHistoryDailyFieldData(20190103); });
    ASSERT_TRUE(waitUntil([&] { return _peer.requestCount(DataHostPeer::DAILY_FIELD_REQ) == 1; }));
    _proxy->stopFetching();
    // Far below the minute the request would wait.
    ASSERT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(_peer.requestCount(DataHostPeer::DAILY_FIELD_REQ), 1);

    _peer.resetKnobs();
    EXPECT_EQ(_proxy->fetchDailyField(kPool, kDay, "pe"), 0);
    EXPECT_EQ(stored("pe", kDay), (std::set<std::string>{"000001.CS", "600000.CS"}));
}

// At a live run's trade-date switch the preparation rebuilds the base data and updates the season
// fields before it prepares the day: an exit request (Ctrl-C while that reply is held) ends the
// request in flight at once, not at its time-out, and the preparation sends nothing more.
TEST_F(DataProxyFieldPreparation, AnExitRequestEndsTheLiveRebuildsRequestAtOnce) {
    struct Rebuild {
        const char* name;
        int32_t requestId;
        std::function<int()> run;
    };
    const std::vector<Rebuild> rebuilds = {
        {"base data", DataHostPeer::BASE_DATA_REQ, [this] { return _proxy->rebuildDataBase(false); }},
        {"season field", DataHostPeer::SEASON_FIELD_REQ, [this] { return _proxy->rebuildDataNeeded(false); }},
        {"season table field", DataHostPeer::SEASON_TABLE_FIELD_REQ,
         [this] { return _proxy->rebuildDataNeeded(false); }},
    };
    for (const Rebuild& rebuild : rebuilds) {
        SCOPED_TRACE(rebuild.name);
        // A fresh client each time, started as the fixture starts one: an exit request is for good.
        _proxy->stop();
        _proxy = std::make_unique<ryn::DataProxy>(_owner);
        connect();
        _peer.resetKnobs();
        ASSERT_EQ(_proxy->rebuildDataBase(true), 0);
        _proxy->setRequireFields(kAllFields);
        ASSERT_EQ(_proxy->rebuildDataNeeded(true), 0);
        setTimeOut(60000);
        _peer.setKnob(rebuild.requestId, DataHostPeer::Knob::silence());
        const int32_t asked = _peer.requestCount(rebuild.requestId);
        auto preparation = std::async(std::launch::async, rebuild.run);
        ASSERT_TRUE(waitUntil([&] { return _peer.requestCount(rebuild.requestId) == asked + 1; }));
        _proxy->stopFetching();
        // Far below the minute the request would wait.
        ASSERT_EQ(preparation.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(preparation.get(), 9999);
        EXPECT_EQ(rebuild.run(), 9998);  // refused: nothing is sent any more
        EXPECT_EQ(_peer.requestCount(rebuild.requestId), asked + 1);
    }
}

// A field request of the strategy's in flight when the exit is requested is left to its reply or
// its time-out: ended unanswered, it would raise in the strategy's callback.
TEST_F(DataProxyFieldPreparation, AnExitRequestLeavesTheStrategysFieldRequestInFlight) {
    setTimeOut(60000);
    _peer.setKnob(DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::Knob::silence());
    auto query = std::async(std::launch::async, [&] { return _proxy->fetchDailyField(kPool, kDay, "pe"); });
    ASSERT_TRUE(waitUntil([&] { return _peer.requestCount(DataHostPeer::DAILY_FIELD_REQ) == 1; }));
    _proxy->stopFetching();
    // Only a request ended by the exit request is over this soon: its time-out is a minute.
    EXPECT_EQ(query.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    _proxy->stop();  // the termination: no reply can come any more
    ASSERT_EQ(query.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(query.get(), 9999);
}

}  // namespace
}  // namespace kolvex3test::data_proxy_field_preparation
