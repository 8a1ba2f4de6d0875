// The bar-host client's object against the stand-in bar host: bar keys, the bar-list reply's
// wire layout, pushed bars reaching the store and the engine, the start-in-trading rule of the
// batch save, closes in live and back-test runs, and stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "event/EventFactory.h"
#include "event/RemoteAsyncEventBuilder.h"
#include "records/ryn/EVRsp.h"
#include "refdata/RefDataManager.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "support/RecordBytes.h"
#include "support/SignalProxyFixture.h"
#include "support/ThreadCount.h"

namespace kolvex3test::signal_proxy {
namespace {

constexpr int32_t kMinuteBars = 2;
constexpr int32_t kDay = 20190102;
const char* const kStock = "600000.CS";

algo::KBarSetReq barSetRequest(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                               int32_t interval) {
    algo::KBarSetReq request;
    request.symbols = symbols;
    request.tradeDate = tradeDate;
    request.barType = barType;
    request.interval = interval;
    return request;
}

algo::BarInterval minuteInterval(int32_t minutes) {
    algo::BarInterval interval;
    interval.barType = kMinuteBars;
    interval.interval = minutes;
    return interval;
}

// The ids the process lists now that are not among `before`.
std::set<int32_t> threadsStartedSince(const std::set<int32_t>& before) {
    const std::set<int32_t> listed = threadIds();
    std::set<int32_t> started;
    std::set_difference(listed.begin(), listed.end(), before.begin(), before.end(),
                        std::inserter(started, started.end()));
    return started;
}

TEST(KBarKey, SpanInSecondsFollowsTheBarType) {
    const struct {
        int32_t barType;
        int32_t interval;
        const char* key;
    } cases[] = {
        {2, 1, "S_60"}, {2, 5, "S_300"}, {0, 1, "S_86400"}, {3, 1, "S_86400"},
        {4, 7, "S_0"},  {2, 0, "S_0"},   {2, 1439, "S_86340"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ryn::getKBarKey("S", c.barType, c.interval), c.key) << c.barType << "/" << c.interval;
    }
}

TEST(BarHostFrames, BarListReplyHasTheHandBuiltLayout) {
    ryn::initEventNamesAndErrorMessages();
    // Length 47; id 3204; the base part (id, header with eName, response part with reqId "A1");
    // the payload: binBuf ["B"], binType 3, binBufKey ["X"] (the empty bar list is not written).
    const std::string golden =
        "00 00 00 2F "
        "01 0C 84 1D 00 00 12 "
        "01 0C 84 1D 00 00 03 01 0C 84 2D 00 00 04 06 02 41 31 "
        "2D 00 00 0E 29 00 01 06 01 42 40 03 59 00 01 06 01 58";
    ryn::EventPtr reply = ryn::createEvent(ryn::SignalProxy::KBAR_SET_RSP_EVENT_ID);
    reply->getObject<ryn::EVRsp>().reqId = "A1";
    auto& list = reply->getObject<algo::KBarList>();
    list.binBuf = {"B"};
    list.binType = 3;
    list.binBufKey = {"X"};
    const std::string frame = ryn::RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(reply);
    EXPECT_EQ(ryn::test::hexOf(std::vector<char>(frame.begin(), frame.end())), golden);

    const std::vector<char> bytes = ryn::test::bytesOfHex(golden);
    ryn::EventPtr decoded = ryn::RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(bytes.data() + 4, bytes.size() - 4);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->getReqId(), "A1");
    EXPECT_EQ(decoded->getObject<algo::KBarList>(), list);
}

TEST_F(SignalProxyFixture, PeerServesOneBlobPerSymbolOfTheFixtureBars) {
    const algo::KBarList list = BarHostPeer::barList(barSetRequest({kStock, "000001.CS"}, kDay, kMinuteBars, 1));
    ASSERT_EQ(list.binBufKey, (std::vector<std::string>{kStock, "000001.CS"}));
    algo::KBarGroup group;
    ASSERT_TRUE(ryn::KBarProxy::binToBarGroup(list.binBuf[0], group));
    ASSERT_EQ(group.bars.size(), 240u);  // 09:30-11:30 and 13:00-15:00 in minutes
    EXPECT_EQ(group.bars.front().timeStop, ryn::DateUtil::dateStrToMs("20190102") + (9 * 3600 + 31 * 60) * 1000);
    EXPECT_EQ(group.bars.back().timeStop, ryn::DateUtil::dateStrToMs("20190102") + 15 * 3600 * 1000);
    // 000001.CS is suspended on 2019-01-10: an empty group.
    const algo::KBarList suspended = BarHostPeer::barList(barSetRequest({"000001.CS"}, 20190110, kMinuteBars, 1));
    ASSERT_TRUE(ryn::KBarProxy::binToBarGroup(suspended.binBuf[0], group));
    EXPECT_TRUE(group.bars.empty());
}

TEST_F(SignalProxyFixture, PushedBarsReachTheCurrentDayBarsAndTheEngine) {
    ryn::StaticConfigManager::getInstance()->dataDir = _cache.path();
    std::mutex mutex;
    std::vector<algo::KBar> delivered;
    _proxy->initSignalProxy("user1", "127.0.0.1", _peer.port(), [&](const algo::KBar& bar) {
        std::lock_guard<std::mutex> lock(mutex);
        delivered.push_back(bar);
    });
    ASSERT_TRUE(waitUntil([&] { return _proxy->getClient()->isConnected(); }));
    _proxy->subscribeBarUpdate({kStock}, {minuteInterval(1)});
    ASSERT_TRUE(waitUntil([&] { return _peer.barSubscriptions().size() == 1; }));
    EXPECT_EQ(_peer.barSubscriptions(), (std::vector<std::string>{"600000.CS_60 on"}));

    const std::vector<algo::KBar> bars = BarHostPeer::bars(kStock, kDay, kMinuteBars, 1);
    _peer.pushBar(bars[0]);
    _peer.pushBar(bars[1]);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return delivered.size() == 2;
    }));
    EXPECT_EQ(delivered[1], bars[1]);

    auto* store = dynamic_cast<ryn::KBarSqliteProxy*>(_proxy->getKBarStore().get());
    ASSERT_NE(store, nullptr);
    algo::RefData refData;
    ASSERT_EQ(ryn::RefDataManager::getInstance()->getRefData(kStock, refData), 0);
    std::vector<algo::KBar> collected;
    ASSERT_EQ(store->loadCurrentDayBar(refData, kDay, kMinuteBars, 1, bars[1].timeStop, 10, collected), 0);
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].timeStop, bars[1].timeStop);  // newest first
}

TEST_F(SignalProxyFixture, SubscriptionsSkipSymbolsOfTheLastCall) {
    connect();
    _proxy->subscribeBarUpdate({"A.CS", "B.CS"}, {minuteInterval(1), minuteInterval(5)});
    _proxy->subscribeBarUpdate({"B.CS", "C.CS"}, {minuteInterval(1)});
    _proxy->subscribeBarUpdate({"B.CS", "C.CS"}, {minuteInterval(1)});
    _proxy->subscribeBarUpdate({}, {minuteInterval(1)});
    ASSERT_TRUE(waitUntil([&] { return _peer.barSubscriptions().size() >= 5; }));
    EXPECT_EQ(_peer.barSubscriptions(), (std::vector<std::string>{"A.CS_60 on", "A.CS_300 on", "B.CS_60 on",
                                                                  "B.CS_300 on", "C.CS_60 on"}));
    EXPECT_TRUE(_proxy->hasHandler(ryn::SignalProxy::KBAR_UPDATE_EVENT_ID));
}

TEST_F(SignalProxyFixture, FirstBatchOfTheStartDayInTradingGoesOnlyToTheCurrentDayBars) {
    connect();
    auto engine = attachEngine(kDay);
    _proxy->setStartInTrading(kDay, true);
    const algo::KBarList list = BarHostPeer::barList(barSetRequest({kStock}, kDay, kMinuteBars, 1));
    std::set<std::string> stored;

    ASSERT_EQ(_proxy->onBarUpdateBat(kDay, kMinuteBars, 1, list), 0);
    EXPECT_EQ(_proxy->getKBarStore()->getSymbols(kDay, kMinuteBars, 1, stored), 12);  // no file yet
    auto* store = dynamic_cast<ryn::KBarSqliteProxy*>(_proxy->getKBarStore().get());
    algo::RefData refData;
    ryn::RefDataManager::getInstance()->getRefData(kStock, refData);
    std::vector<algo::KBar> collected;
    EXPECT_EQ(store->loadCurrentDayBar(refData, kDay, kMinuteBars, 1, INT64_MAX, 1000, collected), 0);
    EXPECT_EQ(collected.size(), 240u);

    // The second batch of the span, and any batch of another span, go to the day's file.
    ASSERT_EQ(_proxy->onBarUpdateBat(kDay, kMinuteBars, 1, list), 0);
    ASSERT_EQ(_proxy->getKBarStore()->getSymbols(kDay, kMinuteBars, 1, stored), 0);
    EXPECT_EQ(stored, std::set<std::string>{kStock});
    const algo::KBarList fiveMinutes = BarHostPeer::barList(barSetRequest({kStock}, kDay, kMinuteBars, 5));
    ASSERT_EQ(_proxy->onBarUpdateBat(kDay, kMinuteBars, 5, fiveMinutes), 0);
    stored.clear();
    EXPECT_EQ(_proxy->getKBarStore()->getSymbols(kDay, kMinuteBars, 5, stored), 0);
    EXPECT_EQ(stored.size(), 0u);  // first batch of the 5-minute span: current day only
}

TEST_F(SignalProxyFixture, BatchesGoToTheFileWithoutEngineOrOnOtherDays) {
    connect();
    _proxy->setStartInTrading(kDay, true);
    std::set<std::string> stored;
    // No engine: saved to the file.
    ASSERT_EQ(_proxy->onBarUpdateBat(kDay, kMinuteBars, 1,
                                     BarHostPeer::barList(barSetRequest({kStock}, kDay, kMinuteBars, 1))),
              0);
    ASSERT_EQ(_proxy->getKBarStore()->getSymbols(kDay, kMinuteBars, 1, stored), 0);
    EXPECT_EQ(stored.size(), 1u);
    // An engine on another trade date than the batch: saved to the file.
    attachEngine(20190103);
    ASSERT_EQ(_proxy->onBarUpdateBat(kDay, kMinuteBars, 5,
                                     BarHostPeer::barList(barSetRequest({kStock}, kDay, kMinuteBars, 5))),
              0);
    stored.clear();
    ASSERT_EQ(_proxy->getKBarStore()->getSymbols(kDay, kMinuteBars, 5, stored), 0);
    EXPECT_EQ(stored.size(), 1u);
}

TEST_F(SignalProxyFixture, CloseInABackTestAsksTheEngineForOneExit) {
    setBackTest(true);
    auto engine = attachEngine();
    connect();
    _peer.events().transport().closeClient(0);
    ASSERT_TRUE(waitUntil([&] { return engine->exits().size() == 1; }));
    EXPECT_EQ(engine->exits()[0], std::make_pair(-1, false));
    ASSERT_TRUE(waitUntil([&] { return _peer.events().transport().acceptedCount() == 2; }));
    _proxy->stop();
    EXPECT_EQ(engine->exits().size(), 1u);
}

TEST_F(SignalProxyFixture, CloseInALiveRunOnlyReconnects) {
    auto engine = attachEngine();
    connect();
    _peer.events().transport().closeClient(0);
    ASSERT_TRUE(waitUntil([&] { return _peer.events().transport().acceptedCount() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return _proxy->getClient()->isConnected(); }));
    EXPECT_TRUE(engine->exits().empty());
}

TEST_F(SignalProxyFixture, StopReleasesTheClientOnceAndLeavesNoThread) {
    connect();  // the process-wide threads (the I/O core's, the log clock's) exist from here on
    _proxy->stop();
    const std::set<int32_t> before = threadIds();

    ryn::SignalProxy second(_owner);
    second.initSignalProxy("user1", "127.0.0.1", _peer.port(), _cache.path());
    ASSERT_TRUE(waitUntil([&] { return second.getClient()->isConnected(); }));
    EXPECT_FALSE(threadsStartedSince(before).empty());  // its heartbeat thread
    second.stop();
    EXPECT_EQ(second.getClient(), nullptr);
    EXPECT_TRUE(second.isStopped());
    second.stop();  // nothing more to do
    // The threads are known by id, not counted: a thread the stop has joined may still be listed
    // for a moment (see ThreadCount.h), and so may the first client's when `before` was taken.
    // Only a thread left running (the client's, or one the stop started) stays listed until the
    // wait's limit.
    EXPECT_TRUE(waitUntil([&] { return threadsStartedSince(before).empty(); }));
    EXPECT_NE(second.getKBarStore(), nullptr);  // the store stays
}

}  // namespace
}  // namespace kolvex3test::signal_proxy
