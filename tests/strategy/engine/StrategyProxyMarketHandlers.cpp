// The market-data handlers on the paths a plain replay does not take: first quotes, a trade date
// that is not a match date, analyzers that take only groups, a group announced twice, bars of
// another span than the match interval or without one, and a connection failure of a back-test.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "common/DateUtil.h"
#include "event/EventFactory.h"
#include "peers/EventPeer.h"
#include "peers/FixtureData.h"
#include "peers/StrategyServerPeer.h"
#include "records/algo/MarketDynamicInfo.h"
#include "records/algo/QuoteGroupEnd.h"
#include "records/algo/QuoteGroupTimer.h"
#include "records/algo/StrategyFirstQuote.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/CalendarFixture.h"
#include "support/EngineTestProcess.h"
#include "support/LoggedOutput.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test::strategy_proxy_market_handlers {
namespace {

using namespace std::chrono_literals;
using calendar_fixture::localMs;

constexpr auto WAIT = 10s;
constexpr int32_t ATTACH_EVENT_ID = 7;
constexpr int32_t FOCUS_END_EVENT_ID = 1009;
constexpr int32_t FIRST_QUOTE_EVENT_ID = 1519;
constexpr int32_t BAR_EVENT_ID = 1516;
constexpr int32_t GROUP_END_EVENT_ID = 1514;
constexpr int32_t MARKET_DYNAMIC_EVENT_ID = 1509;
// The market-state value that beforeOpenEvent puts in MarketDynamicInfo::mst.
constexpr int32_t BEFORE_OPEN = 2;
// Spans are in seconds and times in milliseconds. A span is multiplied by 1000 before it is added
// to a time.
constexpr int64_t MINUTE = 60;
constexpr int64_t DAY = 86400;
// A symbol from the standard fixture stores. Focus symbols must be known to the data manager.
const char* const kStock = "600000.CS";

// The engine's queue length, which tells whether a producer queued an event.
class QueueWatchingStrategy : public RecordingStrategy {
public:
    using ryn::StrategyProxy::queueSize;
};

// tradeDate is derived from the time. For example, localMs(20190104, 10, 0) gives the date string
// of 2019-01-04, which becomes 20190104. A non-zero span makes the quote carry a bar.
algo::Quote quoteOf(const std::string& symbol, int64_t timeMs, int64_t spanSeconds) {
    algo::Quote quote;
    quote.symbol = symbol;
    quote.tradeDate = std::stoi(ryn::DateUtil::msToDateStr(timeMs));
    quote.timeExch = timeMs;
    quote.timeSpan = spanSeconds;
    quote.close = 10.5;
    return quote;
}

// A bar closing at timeStop, with its trade date derived the same way as in quoteOf.
algo::KBar barOf(const std::string& symbol, int64_t timeStop, int64_t spanSeconds) {
    algo::KBar bar;
    bar.symbol = symbol;
    bar.tradeDate = std::stoi(ryn::DateUtil::msToDateStr(timeStop));
    bar.timeStop = timeStop;
    bar.timeSpan = spanSeconds;
    return bar;
}

ryn::EventPtr firstQuoteEvent(const std::string& symbol, int64_t timeMs) {
    const ryn::EventPtr event = ryn::createEvent(FIRST_QUOTE_EVENT_ID);
    // A span of 0, so the first quote carries no bar.
    event->getObject<algo::StrategyFirstQuote>().quote = quoteOf(symbol, timeMs, 0);
    return event;
}

ryn::EventPtr barEvent(const std::string& symbol, int64_t timeStop) {
    const ryn::EventPtr event = ryn::createEvent(BAR_EVENT_ID);
    // A one-minute span, which matches the match interval set in SetUp.
    event->setObject(barOf(symbol, timeStop, MINUTE));
    return event;
}

ryn::EventPtr groupEndEvent(int64_t timeMs) {
    const ryn::EventPtr event = ryn::createEvent(GROUP_END_EVENT_ID);
    event->getObject<algo::QuoteGroupEnd>().timeExch = timeMs;
    return event;
}

algo::QuoteGroupTimer groupTimer(int64_t timeMs, const std::string& analyzerName) {
    algo::QuoteGroupTimer timer;
    timer.timeExch = timeMs;
    timer.name = analyzerName;
    return timer;
}

ryn::EventPtr groupTimerEvent(int64_t timeMs, const std::string& analyzerName) {
    const ryn::EventPtr event = ryn::createEvent(ryn::StrategyProxy::QUOTE_GROUP_TIMER_EVENT_ID);
    event->setObject(groupTimer(timeMs, analyzerName));
    return event;
}

// A before-open notice at 08:30 local time on the given date.
ryn::EventPtr beforeOpenEvent(int32_t tradeDate) {
    const ryn::EventPtr event = ryn::createEvent(MARKET_DYNAMIC_EVENT_ID);
    algo::MarketDynamicInfo& info = event->getObject<algo::MarketDynamicInfo>();
    info.tradeDate = tradeDate;
    info.mst = BEFORE_OPEN;
    info.timeStamp = localMs(tradeDate, 8, 30);
    return event;
}

// The call text the recording strategy logs for a group end. Group-end events carry an empty
// analyzer name, and timers carry their own.
std::string groupEndCall(int64_t timeMs, const std::string& analyzerName) {
    return "onProcessQuoteGroupEnd " + std::to_string(timeMs) + " " + analyzerName;
}

// A back-test engine matching one-minute bars, connected to a stand-in strategy server that
// records what the engine sends.
class StrategyProxyMarketHandlersTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    void SetUp() override {
        // Resets the data manager before loadStores, so the stores go into a new instance and no
        // bars or focus lists remain from earlier tests.
        ryn::DataManager::resetInstance();
        FixtureData::standard().loadStores();  // focus symbols must be known symbols
        // A configuration of its own: match time ranges are only ever added to.
        ryn::StaticConfigManager::resetInstance();
        config = ryn::StaticConfigManager::getInstance();
        config->user = "trader";
        config->setInstanceId("HANDLERSBI");
        // Bars and quotes with a one-minute span match this interval; other spans are stored but
        // not queued.
        config->setMatchInterval(MINUTE);
        manager = ryn::DataManager::getInstance();
        engine = std::make_shared<QueueWatchingStrategy>();
        // Swallows the address line that initStrategyNet prints, so it does not mix into output
        // checked later.
        testing::internal::CaptureStdout();  // the engine shows the address it connects to
        engine->initStrategyNet("trader", "127.0.0.1", peer.port());
        testing::internal::GetCapturedStdout();
        // The engine is known to be attached to the peer before any test sends it events.
        ASSERT_TRUE(peer.waitForEvent(ATTACH_EVENT_ID, WAIT));
    }

    void TearDown() override {
        // A non-zero code, which ends the engine without calling onTerminate.
        engine->terminate(1);
        ryn::StaticConfigManager::resetInstance();
        // The clock is shared by the whole process. Resetting it keeps one test's latest event
        // time out of the next test's checks.
        ryn::Clock::getInstance()->latestEventTime.store(0);
    }

    size_t received(int32_t eventId) const {
        size_t count = 0;
        for (const int32_t id : peer.receivedEventIds()) count += id == eventId;
        return count;
    }

    EventPeer peer;
    std::shared_ptr<ryn::StaticConfigManager> config;
    std::shared_ptr<ryn::DataManager> manager;
    std::shared_ptr<QueueWatchingStrategy> engine;
};

TEST_F(StrategyProxyMarketHandlersTest, AFirstQuoteReachesTheStrategyWhateverTheTimeRangesAndMovesNothing) {
    // A range that leaves out 10:00, so the bar at that time is dropped.
    config->setMatchTimeRanges({{"09:30", "09:31"}});
    const int64_t tenOClock = localMs(20190104, 10, 0);
    // Starts the clock at 0, so the later check shows that the first quote does not move it.
    ryn::Clock::getInstance()->latestEventTime.store(0);
    engine->processFirstQuote(firstQuoteEvent(kStock, tenOClock));
    engine->processKBar(barEvent(kStock, tenOClock));  // a bar at the same time is out of range
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"onProcessFirstQuote 600000.CS"});
    EXPECT_EQ(ryn::Clock::getInstance()->latestEventTime.load(), 0);
}

// Match period: the first trading day of each week, from 2019-01-02 to 2019-01-11. Friday
// 2019-01-04 is not a match date; Monday 2019-01-07 is.
TEST_F(StrategyProxyMarketHandlersTest, OnADateThatIsNotAMatchDateOnlyQuotesReachTheStrategy) {
    config->setMatchPeriod({"W", 1});
    config->setBTStartDate(20190102);
    config->setBTEndDate(20190111);
    // Match dates are loaded with the CS market; the markets are then cleared for the trading
    // itself.
    config->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.markets = {"CS"}; });
    manager->reloadMatchDates();
    // Without trade markets the back-test's trade-date switch waits for no preparation thread.
    config->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.markets.clear(); });
    engine->setGroupMode("main", 10000, true, false);
    // On a date that is not a match date, this focus list is cleared, as the check below shows.
    manager->setFocusSymbols("main", {kStock});

    const int64_t friday = localMs(20190104, 10, 0);
    const std::string output = outputWhileLogging("DEBUG", [&] {
        engine->processMarketDynmaic(beforeOpenEvent(20190104));
        engine->processFirstQuote(firstQuoteEvent(kStock, friday));
        engine->processKBar(barEvent(kStock, friday));
        engine->processQuoteGroupEnd(groupEndEvent(friday));
        engine->processQuoteGroupTimer(groupTimerEvent(friday, "main"));
        // Only the plain quote reaches the strategy. Four of the other handlers log that the date
        // is not a match date.
        engine->processQuote(StrategyServerPeer::quoteEvent(quoteOf(kStock, friday, 0)));
    });
    EXPECT_EQ(engine->calls(), std::vector<std::string>{"onProcessQuote 600000.CS"});
    EXPECT_EQ(occurrences(output, "no match date"), 4u) << output;
    EXPECT_FALSE(manager->isFocusSymbol("main", kStock));
    // The group on a date that is not a match date is not marked as finished.
    EXPECT_FALSE(engine->isGroupFinished("main", friday));
    EXPECT_TRUE(peer.waitForEvent(FOCUS_END_EVENT_ID, WAIT));  // the (empty) focus list still ends

    const int64_t monday = localMs(20190107, 10, 0);
    engine->processMarketDynmaic(beforeOpenEvent(20190107));
    engine->processFirstQuote(firstQuoteEvent(kStock, monday));
    engine->processKBar(barEvent(kStock, monday));
    engine->processQuoteGroupEnd(groupEndEvent(monday));
    engine->processQuoteGroupTimer(groupTimerEvent(monday, "main"));
    EXPECT_EQ(engine->calls(),
              (std::vector<std::string>{"onProcessQuote 600000.CS", "onBeforeMarketOpen 20190107",
                                        "onProcessFirstQuote 600000.CS", "onProcessKBar 600000.CS",
                                        groupEndCall(monday, ""), groupEndCall(monday, "main")}));
    // The second focus-list end comes from Monday, which is a match date and delivers every event.
    EXPECT_TRUE(peer.waitForEvent(FOCUS_END_EVENT_ID, WAIT, 2));
}

TEST_F(StrategyProxyMarketHandlersTest, WhenEveryAnalyzerTakesOnlyGroupsSingleQuotesAndBarsAreStoredButNotDelivered) {
    // The last flag makes this analyzer take only groups. With every analyzer like that, single
    // quotes and bars are not passed to the strategy.
    engine->setGroupMode("main", 10000, true, true);
    const int64_t first = localMs(20190104, 10, 0);
    // A quote with a span is stored as the symbol's latest bar and moves the clock, even though it
    // is not delivered.
    engine->processQuote(StrategyServerPeer::quoteEvent(quoteOf(kStock, first, MINUTE)));
    EXPECT_EQ(manager->getRynBar(kStock).timeStop, first);
    EXPECT_EQ(ryn::Clock::getInstance()->latestEventTime.load(), first);
    engine->processKBar(barEvent(kStock, first));
    engine->processQuoteGroupEnd(groupEndEvent(first));
    EXPECT_EQ(engine->calls(), std::vector<std::string>{groupEndCall(first, "")});

    // A second analyzer that takes single bars ends the group-only mode.
    engine->setGroupMode("single", 10000, false, false);
    // The next minute: 60 seconds is 60000 ms after the first.
    const int64_t next = first + MINUTE * 1000;
    engine->processQuote(StrategyServerPeer::quoteEvent(quoteOf(kStock, next, MINUTE)));
    engine->processKBar(barEvent(kStock, next));
    // The quote that carries a span and the bar for the same minute both reach the strategy as
    // onProcessKBar.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{groupEndCall(first, ""), "onProcessKBar 600000.CS",
                                                         "onProcessKBar 600000.CS"}));
}

TEST_F(StrategyProxyMarketHandlersTest, AGroupIsDeliveredOnceAndAGroupOutsideTheRangesIsRecordedAsDone) {
    engine->setGroupMode("main", 10000, true, false);
    config->setMatchTimeRanges({{"09:30", "11:30"}});
    const int64_t inRange = localMs(20190104, 10, 0);
    const int64_t outside = localMs(20190104, 13, 30);
    const std::string output = outputWhileLogging("INFO", [&] {
        engine->processQuoteGroupTimer(groupTimerEvent(inRange, "main"));
        engine->processQuoteGroupTimer(groupTimerEvent(inRange, "main"));  // the fill, then the timer
        // A timer one minute older than the finished group is passed over.
        engine->processQuoteGroupTimer(groupTimerEvent(inRange - MINUTE * 1000, "main"));  // older
        // 13:30 is outside 09:30 to 11:30. The timer is logged as a call but not delivered, and
        // the group is recorded as done; the repeat is then passed over. The run logs two calls
        // and three passes.
        engine->processQuoteGroupTimer(groupTimerEvent(outside, "main"));
        engine->processQuoteGroupTimer(groupTimerEvent(outside, "main"));
    });
    EXPECT_EQ(engine->calls(), std::vector<std::string>{groupEndCall(inRange, "main")});
    EXPECT_EQ(occurrences(output, "group_call! quoteGroupTimer="), 2u) << output;
    EXPECT_EQ(occurrences(output, "group_pass!quoteGroupTimer="), 3u) << output;
    std::ostringstream passed;
    // The line logged for the repeated in-range timer. It names the timer and the time of the
    // group already finished.
    passed << "group_pass!quoteGroupTimer=" << groupTimer(inRange, "main")
           << "|group have finished!timeExch=" << ryn::DateUtil::msToStamp(inRange) << "\n";
    EXPECT_NE(output.find(passed.str()), std::string::npos) << output;
    EXPECT_TRUE(engine->isGroupFinished("main", outside));
}

TEST_F(StrategyProxyMarketHandlersTest, ABarOfAnotherSpanThanTheMatchIntervalIsStoredButNotQueued) {
    // A daily interval, so a one-minute bar does not match.
    config->setMatchInterval(DAY);
    const int64_t minuteStop = localMs(20190104, 10, 0);
    const std::string output =
        outputWhileLogging("DEBUG", [&] { engine->onNewBar(barOf(kStock, minuteStop, MINUTE)); });
    // The line names the match interval by its JSON text.
    EXPECT_NE(output.find("]|time span not match bar!symbol=600000.CS|span=60|matchbar="
                          "{ \"timeRanges\": {  }, \"prepareTradeDate\": 0, \"interval\": 1, \"barType\": 0 }\n"),
              std::string::npos)
        << output;
    // The minute bar is not queued for the strategy, but it is stored and moves the clock.
    EXPECT_EQ(engine->queueSize(), 0u);
    EXPECT_EQ(manager->getRynBar(kStock).timeStop, minuteStop);
    EXPECT_EQ(ryn::Clock::getInstance()->latestEventTime.load(), minuteStop);

    const int64_t dayStop = localMs(20190104, 15, 0);
    engine->onNewBar(barOf(kStock, dayStop, DAY));
    // A bar whose span equals the daily interval is queued.
    EXPECT_EQ(engine->queueSize(), 1u);
    EXPECT_EQ(manager->getRynBar(kStock).timeStop, dayStop);
}

TEST_F(StrategyProxyMarketHandlersTest, WithoutAMatchIntervalANewBarIsStoredAndNothingThrows) {
    // A configuration without any match interval: the data manager's default one (daily, no
    // span) is read, on the bar host's I/O thread, where an exception would end that thread.
    ryn::StaticConfigManager::resetInstance();
    const int64_t minuteStop = localMs(20190104, 10, 0);
    std::string output;
    EXPECT_NO_THROW(
        output = outputWhileLogging("DEBUG", [&] { engine->onNewBar(barOf(kStock, minuteStop, MINUTE)); }));
    EXPECT_NE(output.find("|span=60|matchbar={ \"timeRanges\": {  }, \"prepareTradeDate\": 0, \"interval\": 0, "
                          "\"barType\": 0 }\n"),
              std::string::npos)
        << output;
    // With the default match interval, a one-minute bar is stored but not queued.
    EXPECT_EQ(engine->queueSize(), 0u);
    EXPECT_EQ(manager->getRynBar(kStock).timeStop, minuteStop);
}

TEST_F(StrategyProxyMarketHandlersTest, AConnectionFailureEndsABackTestWithItsCodeAndALiveRunWaits) {
    // With this instance id, the engine treats the connection failure as a live run: it prints
    // nothing and queues nothing.
    config->setInstanceId("HANDLERSSR");
    testing::internal::CaptureStdout();
    engine->onNetError(10054, "connection reset");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(engine->queueSize(), 0u);

    // With this instance id the run is a back-test. The failure is printed and an exit carrying
    // its code is queued.
    config->setInstanceId("HANDLERSBI");
    testing::internal::CaptureStdout();
    engine->onNetError(10054, "connection reset");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "connect to servers error, please try again later!\n");
    EXPECT_EQ(engine->queueSize(), 1u);
    // The exit binding is added only now, so the queued exit can end the loop.
    engine->regHandler(ryn::StrategyProxy::EXIT_EVENT_ID, &ryn::StrategyProxy::processExit);
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->waitForShutdown(), 0);  // the queued exit ends the loop
    const std::string shown = testing::internal::GetCapturedStdout();
    ASSERT_EQ(engine->exits().size(), 1u);
    EXPECT_EQ(engine->exits()[0].code, 10054);
    const std::string message = engine->exits()[0].msg;
    // The last 10 characters of the message must name the error code.
    EXPECT_EQ(message.substr(message.size() - 10), " eno=10054") << message;
    EXPECT_NE(shown.find("Strategy exit exception !!!code=10054[" + engine->exits()[0].msg + "]\n"), std::string::npos)
        << shown;
    EXPECT_TRUE(engine->isTerminated());
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_market_handlers
