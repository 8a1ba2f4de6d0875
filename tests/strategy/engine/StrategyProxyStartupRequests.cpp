// The start-up requests against the strategy-server peer: their order and contents on the wire,
// what the engine stores of the replies, and the failure texts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "common/Clock.h"
#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "peers/StrategyServerPeer.h"
#include "records/algo/BackTestInfo.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test::strategy_proxy_startup_requests {
namespace {

using namespace std::chrono_literals;

// Upper bound for each wait on a peer event. A wait returns as soon as the event arrives, so this
// only limits how long a broken run hangs.
constexpr auto WAIT = 10s;
// Frames that start() waits for as the sign that the engine has attached; sentIds() drops them.
constexpr int32_t ATTACH_EVENT_ID = 7;
// Also dropped by sentIds(), so the expected id lists hold only the start-up requests.
constexpr int32_t SUBSCRIBE_EVENT_ID = 2;

// The configuration and data-store singletons outlive each test, so each run resets the fields it
// reads before a new engine starts.
class StrategyProxyStartupRequestsTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    // Puts the shared configuration back to a known user and a default back-test parameter, so a
    // parameter set by an earlier test does not leak into this one.
    void SetUp() override {
        config = ryn::StaticConfigManager::getInstance();
        config->user = "trader";
        config->setBtParam(algo::BackTestParam());
    }

    // The order matters. The old engine stops before the instance id changes. The store is emptied
    // before the new peer and engine exist. The engine connects while its start-up output is
    // captured and then thrown away, and requests made later go over a connection the peer has
    // already seen attach.
    void start(StrategyServerPeer::Scenario scenario) {
        // The configuration is written before a run's threads start: end the previous run first.
        if (engine) engine->terminate(1);
        engine.reset();
        config->setInstanceId(scenario.strategyId);
        // Drops the trade date, dynamic run and other records that the previous run stored.
        ryn::DataManager::resetInstance();
        peer = std::make_unique<StrategyServerPeer>(std::move(scenario));
        engine = std::make_shared<RecordingStrategy>();
        // Swallows the connect-time output so that a later capture in the test holds only that
        // step's text.
        testing::internal::CaptureStdout();
        engine->initStrategyNet("trader", "127.0.0.1", peer->port());
        ASSERT_TRUE(peer->events().waitForEvent(ATTACH_EVENT_ID, WAIT));
        testing::internal::GetCapturedStdout();
    }

    // The ids of what the engine sent, without attach and subscription frames.
    std::vector<int32_t> sentIds() {
        // Keeps the order in which the peer received the frames, so tests can compare the wire
        // order directly.
        std::vector<int32_t> ids;
        for (int32_t id : peer->events().receivedEventIds()) {
            if (id != ATTACH_EVENT_ID && id != SUBSCRIBE_EVENT_ID) ids.push_back(id);
        }
        return ids;
    }

    // Gives the earliest received event with that id, or an empty pointer if none arrived.
    ryn::EventPtr sentEvent(int32_t id) {
        for (const ryn::EventPtr& event : peer->events().receivedEvents()) {
            if (event->getEventId() == id) return event;
        }
        return ryn::EventPtr();
    }

    std::shared_ptr<ryn::StaticConfigManager> config;
    std::unique_ptr<StrategyServerPeer> peer;
    // Declared after peer, so it is destroyed first and the peer's end of the connection is still
    // there while the engine shuts down.
    std::shared_ptr<RecordingStrategy> engine;
};

TEST_F(StrategyProxyStartupRequestsTest, ABackTestAsksForTheStartTheInitialInformationAndTheParameters) {
    start(StrategyServerPeer::Scenario::backTest("STARTUPBI", 3, 2));
    EXPECT_EQ(engine->initStrategyInfo(), 0);
    // The start request goes out first, then the initial-information request, then the parameter
    // request.
    EXPECT_EQ(sentIds(), (std::vector<int32_t>{2034, 664, 2026}));
    const ryn::EventPtr initRequest = sentEvent(664);
    EXPECT_EQ(initRequest->getEventInfo().tag, "STARTUPBI");
    EXPECT_EQ(initRequest->getEventInfo().resName, "STARTUPBI");
    // The initial-information request names the strategy in both tag and resName, while the start
    // request leaves resName empty.
    EXPECT_EQ(sentEvent(2034)->getEventInfo().resName, "");
    const auto& days = peer->scenario().days;
    EXPECT_EQ(engine->getTradeDate(), days.front());
    EXPECT_EQ(config->getBTStartDate(), days.front());
    EXPECT_EQ(config->getBTEndDate(), days.back());
    // The clock's latest event time is set to the first scenario day, converted from its yyyymmdd
    // string to milliseconds.
    EXPECT_EQ(ryn::Clock::getInstance()->latestEventTime.load(),
              ryn::DateUtil::dateStrToMs(std::to_string(days.front())));
    // Start-up stores the replies but calls none of the strategy's callbacks.
    EXPECT_EQ(engine->calls(), std::vector<std::string>{});
}

TEST_F(StrategyProxyStartupRequestsTest, ALiveRunAsksForTheInitialInformationOnlyAndTakesItsTradeDate) {
    start(StrategyServerPeer::Scenario::live("STARTUPSR", 2));
    EXPECT_EQ(engine->initStrategyInfo(), 0);
    // A live run sends neither the start request nor the parameter request.
    EXPECT_EQ(sentIds(), (std::vector<int32_t>{664}));
    EXPECT_EQ(sentEvent(664)->getEventInfo().resName, "");
    EXPECT_EQ(engine->getTradeDate(), peer->scenario().days.front());
}

TEST_F(StrategyProxyStartupRequestsTest, TheStartRequestCarriesTheDatesOnlyWhenBothAreConfigured) {
    start(StrategyServerPeer::Scenario::backTest("DATESBI", 2, 1));
    config->setBTStartDate(20190103);
    // At this point only the start date is configured.
    EXPECT_EQ(engine->startBackTestInfoSync(), 0);
    // One configured date is not enough, so the start request leaves startDate empty.
    EXPECT_EQ(sentEvent(2034)->getObject<algo::BackTestInfo>().btParam.startDate, "");
    config->setBTStartDate(20190103);
    config->setBTEndDate(20190110);
    EXPECT_EQ(engine->startBackTestInfoSync(), 0);
    // Collects every start request in the order received; the second one belongs to the call with
    // both dates.
    std::vector<algo::BackTestInfo> sent;
    for (const ryn::EventPtr& event : peer->events().receivedEvents()) {
        if (event->getEventId() == 2034) sent.push_back(event->getObject<algo::BackTestInfo>());
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].btParam.startDate, "20190103");
    EXPECT_EQ(sent[1].btParam.endDate, "20190110");
    // The back-test id in the request is the instance id that start() configured.
    EXPECT_EQ(sent[1].backTestId, "DATESBI");
}

TEST_F(StrategyProxyStartupRequestsTest, ARefusedStartShowsItsTextAndFailsWithItsCode) {
    struct Case {
        int32_t code;
        std::string text;
    };
    // A 418 refusal gets its own expired-strategy text, and any other code gets the generic text.
    // Both end in the code and its description.
    for (const Case& refusal : {Case{418, "start backtest failed, strategy has expired! strategyid=REFUSEDBI|ret=418"},
                                Case{401, "start backtest failed! strategyid=REFUSEDBI|ret=401"}}) {
        auto scenario = StrategyServerPeer::Scenario::backTest("REFUSEDBI", 2, 1);
        // Each case starts over with a new peer and engine, and the previous engine is terminated
        // first.
        start(scenario);
        // Set after start() so that it applies to this case's peer and only to the start-up call
        // below.
        peer->setResultCode(2035, refusal.code);
        testing::internal::CaptureStdout();
        // The refusal code is returned unchanged as the start-up result.
        EXPECT_EQ(engine->initStrategyInfo(), refusal.code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  refusal.text + ", desc: " + ryn::errorCodeToMsg(refusal.code) + "\n");
        // After the refusal, neither the initial-information request nor the parameter request is
        // sent.
        EXPECT_EQ(sentIds(), (std::vector<int32_t>{2034}));
    }
}

TEST_F(StrategyProxyStartupRequestsTest, AStartUpRecordWithoutRequiredBarsFailsWith300InRed) {
    auto scenario = StrategyServerPeer::Scenario::live("NOBARSSR", 1);
    // The live start-up record then lists no bars.
    scenario.barsRequired = false;
    start(scenario);
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->getStrategyInitInfoSync(), 300);
    // Standard output is not a terminal here, so no colour codes surround the text.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("init fail!exception:", 0), 0u);
}

TEST_F(StrategyProxyStartupRequestsTest, TheParameterChangeIsSentForEqualDatesAndShowsTheInfoBlock) {
    start(StrategyServerPeer::Scenario::backTest("PARAMBI", 2, 1));
    algo::BackTestParam param;
    param.backTestId = "PARAMBI";
    param.startDate = "20190103";
    param.endDate = "20190103";
    param.commission = 0.0003;
    // The start and end dates are equal, and that range is accepted.
    config->setBtParam(param);
    testing::internal::CaptureStdout();
    engine->modifyBackTestParam();
    // Each label sits left-aligned in a 30-character column under a line of 60 dashes.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(60, '-') + "\nBackTest Info:\n"
                                     "backTestId                    PARAMBI\n"
                                     "commission                    0.0003\n"
                                     "startDate                     20190103\n"
                                     "endDate                       20190103\n");
    // The trade date becomes the configured start date.
    EXPECT_EQ(engine->getTradeDate(), 20190103);
    // The change request may arrive after modifyBackTestParam returns, so the test waits for it.
    ASSERT_TRUE(peer->events().waitForEvent(1015, WAIT));
    const ryn::EventPtr sent = sentEvent(1015);
    EXPECT_EQ(sent->getObject<algo::BackTestParam>(), param);
    // The userId is the user set in SetUp, and resName is the back-test id.
    EXPECT_EQ(sent->getEventInfo().userId, "trader");
    EXPECT_EQ(sent->getEventInfo().resName, "PARAMBI");
}

TEST_F(StrategyProxyStartupRequestsTest, AnEndBeforeTheStartRaisesBeforeAnythingIsSent) {
    start(StrategyServerPeer::Scenario::backTest("BADRANGEBI", 2, 1));
    algo::BackTestParam param;
    param.startDate = "20190110";
    param.endDate = "20190109";
    config->setBtParam(param);
    try {
        engine->modifyBackTestParam();
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "backtest start_date:20190110 must less than end_date:20190109");
    }
    // A marker sent after the exception. Once it has arrived, anything sent earlier would already
    // be in the list, so a list holding only the marker shows that no change request went out.
    engine->sendCustomMsg("marker", 4);
    ASSERT_TRUE(peer->events().waitForEvent(1007, WAIT));
    EXPECT_EQ(sentIds(), (std::vector<int32_t>{1007}));
}

TEST_F(StrategyProxyStartupRequestsTest, RequestsThatCannotBeSentShowTheirTextsWithTheCode) {
    // No start() call here: the instance id is set directly, and the engine below never connects.
    config->setInstanceId("NOSERVERBI");
    auto unconnected = std::make_shared<RecordingStrategy>();  // no strategy-server client
    struct Case {
        std::function<int32_t()> request;
        std::string text;
    };
    // The texts differ in spacing from one request to the next, so each case is compared in full.
    const Case cases[] = {
        {[&] { return unconnected->getStrategyInitInfoSync(); },
         "get strategy init info failed, please configure it on the web first!strategyid = NOSERVERBI | ret = 9998"},
        {[&] { return unconnected->getBackTestInfoSync(); },
         "get backtest param failed,please configure it on the web first!strategyid=NOSERVERBI|ret=9998"},
        {[&] { return unconnected->modifyStrategyStaticConfSync(); },
         "modify strategy conf info failed, please configure it on the web first!strategyid = NOSERVERBI | ret = "
         "9998"},
    };
    for (const Case& each : cases) {
        testing::internal::CaptureStdout();
        // With no client, every request fails with 9998 instead of throwing.
        EXPECT_EQ(each.request(), 9998);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), each.text + ", desc: " + ryn::errorCodeToMsg(9998) + "\n");
    }
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_startup_requests
