// Event registration at the end of the start-up, the analyzer timers of a live run, and the
// back-test start and its results.
#include <iostream>
#include <sstream>

#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "event/EventFactory.h"
#include "records/algo/AnalyzerTimer.h"
#include "records/algo/BTResultTotal.h"
#include "records/algo/BackTestInfo.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "strategy/store/KBarKey.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"

namespace ryn {

namespace {

// Subscribes the strategy's events on the strategy server and registers their handlers at the end
// of start-up. Then, depending on the mode, it either arms the analyzer timers of a live run or
// asks the server to start the back-test, and only after that announces readiness. In a back-test
// the start response and the final result arrive as events: a refused start ends the run through
// exitWithError, and the result is stored in the DataManager, printed to standard output and
// handed to the strategy's callback.
constexpr int32_t QUOTE = 1504, FIRST_QUOTE = 1519, BAR = 1516, GROUP_END = 1514;
constexpr int32_t STRATEGY_INFO = 1503, ACCOUNT = 1505, POSITION = 1506, DYNAMIC_PARAM = 1507;
constexpr int32_t DYNAMIC_RUN = 1508, MARKET_DYNAMIC = 1509, ORDER_UPDATE = 1510, DYNAMIC_RUN_EX = 1518;
constexpr int32_t BACK_TEST_RESULT = 2003, BACK_TEST_START_REQ = 2004, BACK_TEST_START_RSP = 2005;
constexpr size_t RESULT_KEY_WIDTH = 30;
constexpr size_t RULE_WIDTH = 60;

// Appends fill characters until the text reaches width and never truncates: "backTestId" (10
// characters) gains 20 spaces at width 30, while a text already 30 or longer comes back unchanged.
std::string padded(const std::string& text, size_t width, char fill) {
    return text + std::string(text.size() < width ? width - text.size() : 0, fill);
}

int64_t elapsedSince(int64_t beginMs) { return sdkzif::TC_TimeUtil::nowMs() - beginMs; }

}  // namespace

// With withResName the event resource name from the static configuration is sent, otherwise an
// empty string. Without a client the subscription is only logged and lost, and the caller is not
// told.
void StrategyProxy::subscribe(int32_t eventId, const std::string& key, bool withResName) {
    const std::shared_ptr<RemoteEventClient> client = strategyClient();
    if (!client) {
        KLOG_ERROR("no strategy server connection, subscription not sent:" << eventId);
        return;
    }
    client->subscribe(eventId, key, withResName ? StaticConfigManager::getInstance()->getEventResName() : std::string());
}

int32_t StrategyProxy::prepareEvent() {
    KLOG_INFO("prepareEvent begin..");
    const int64_t beginMs = sdkzif::TC_TimeUtil::nowMs();
    const std::string strategyId = StaticConfigManager::getInstance()->getStrategyId();
    // Every subscription made through this lambda uses the strategy id as key and carries the
    // resource name.
    const auto subscribeWithKey = [&](int32_t eventId) { subscribe(eventId, strategyId, true); };
    if (isBackTest()) {
        subscribeWithKey(QUOTE);
    } else {
        // Live bars come from the bar host; quotes only when the strategy matches ticks.
        if (DataManager::getMatchBarInterval().barType == KBarSpan::kTickBarType) subscribeWithKey(QUOTE);
        subscribeWithKey(FIRST_QUOTE);
        regHandler(FIRST_QUOTE, &StrategyProxy::processFirstQuote);
    }
    // Quote and bar handlers are registered in both modes, even where the quote event was not
    // subscribed above; the bar event is never subscribed here.
    regHandler(QUOTE, &StrategyProxy::processQuote);
    regHandler(BAR, &StrategyProxy::processKBar);
    subscribeWithKey(GROUP_END);
    regHandler(GROUP_END, &StrategyProxy::processQuoteGroupEnd);
    // Group timer events are created locally by checkBarGroupEnd and its timers, so they get a
    // handler but no subscription.
    regHandler(QUOTE_GROUP_TIMER_EVENT_ID, &StrategyProxy::processQuoteGroupTimer);
    const std::vector<std::pair<int32_t, Handler>> stateHandlers = {
        {EXIT_EVENT_ID, &StrategyProxy::processExit},
        {STRATEGY_INFO, &StrategyProxy::processStrategyInfo},
        {DYNAMIC_PARAM, &StrategyProxy::processStrategyDynamicParam},
        {DYNAMIC_RUN, &StrategyProxy::processStrategyDynamicRun},
        {DYNAMIC_RUN_EX, &StrategyProxy::processStrategyDynamicRunEx},
        {ACCOUNT, &StrategyProxy::processAccount},
        {POSITION, &StrategyProxy::processOverallPosition},
        {MARKET_DYNAMIC, &StrategyProxy::processMarketDynmaic},
        {ORDER_UPDATE, &StrategyProxy::processOrderStatusUpdate},
    };
    for (const auto& [eventId, handler] : stateHandlers) {
        subscribeWithKey(eventId);
        regHandler(eventId, handler);
    }
    KLOG_INFO("regProcess event succ, to send system ready!elapse=" << elapsedSince(beginMs));
    // Ready is sent only after every subscription and handler is in place; a failed back-test
    // start returns before it is sent.
    if (isBackTest()) {
        // A back-test whose start request goes unanswered would wait for a replay that never
        // comes: the start-up ends with the request's code instead.
        if (const int32_t code = initBackTest()) return code;
    } else {
        setUpAnalyzerTimers();
    }
    sendExternalReady();
    KLOG_INFO("prepareEvent end!elapse=" << elapsedSince(beginMs));
    return 0;
}

// Arms one repeating local timer per analyzer with a non-zero period, each carrying the analyzer's
// name; negative periods were stored as 0 and get no timer. The handler is registered and the
// timer thread started even when no timer was added.
void StrategyProxy::setUpAnalyzerTimers() {
    regHandler(LOCAL_TIMER_EVENT_ID, &StrategyProxy::processLocalTimerEvent);
    for (const auto& [analyzerName, periodMs] : _analyzerTimerCycles) {
        if (periodMs == 0) continue;
        const EventPtr event = createEvent(LOCAL_TIMER_EVENT_ID);
        algo::AnalyzerTimer& timer = event->getObject<algo::AnalyzerTimer>();
        timer.analyzerName = analyzerName;
        KLOG_INFO("reg analyzerTimer=" << timer << "|cycyle=" << periodMs);
        addPeriodicTimer(event, periodMs);
    }
    EventTimer::start();
}

int32_t StrategyProxy::initBackTest() {
    // In a live run nothing is done and 0 comes back.
    if (!isBackTest()) return 0;
    const std::string strategyId = StaticConfigManager::getInstance()->getStrategyId();
    // Both back-test events are subscribed without the resource name, and their handlers are
    // registered before the start request goes out.
    subscribe(BACK_TEST_RESULT, strategyId, false);
    regHandler(BACK_TEST_RESULT, &StrategyProxy::processBackTestResult);
    subscribe(BACK_TEST_START_RSP, strategyId, false);
    regHandler(BACK_TEST_START_RSP, &StrategyProxy::processBackTestStartRsp);
    const EventPtr request = createReqEvent(BACK_TEST_START_REQ, strategyId, std::string(), std::string());
    algo::BackTestInfo& info = request->getObject<algo::BackTestInfo>();
    info.backTestId = strategyId;
    EventPtr response;
    // A non-zero code from the synchronous start request is logged, printed to the console and
    // returned, and prepareEvent passes it on as the start-up's result.
    if (const int32_t code = sendRequestSync(request, BACK_TEST_START_RSP, response)) {
        const std::string text =
            "start backtest failed, please check strategy exists! strategyid=" + strategyId + "|ret=" + std::to_string(code);
        KLOG_ERROR(text);
        sdkzif::printConsoleLine(text);
        return code;
    }
    KLOG_DEBUG("init backtest, send start backtest end!info=" << info);
    return 0;
}

void StrategyProxy::processBackTestStartRsp(const EventPtr& event) {
    const int32_t result = event->getRspRet();
    KLOG_INFO("event:" << event->getEventName() << ", ret:" << getEnoName(result));
    // A zero return code leaves the run going; any other code is logged and queued as an exit at
    // the front of the event queue.
    if (result == 0) return;
    KLOG_ERROR("event:" << event->getEventName() << ", ret:" << result);
    // A refused back-test is never replayed: the run fails with the server's code.
    exitWithError(result, errorCodeToMsg(result));
}

// Builds a heading padded with dashes to 60 characters, one line per metric with its key padded to
// 30 spaces, and a closing rule of 60 dashes; costTime is copied into the result but not printed.
std::string StrategyProxy::backTestResultText(const RynBackTestResult& result) {
    std::ostringstream text;
    const auto line = [&](const std::string& key, const auto& value) {
        text << padded(key, RESULT_KEY_WIDTH, ' ') << value << "\n";
    };
    text << padded("[BackTest Result]", RULE_WIDTH, '-') << "\n";
    line("backTestId", result.backTestId);
    line("annualizedReturn", result.annualizedReturn);
    line("maximumDrawdown", result.maximumDrawdown);
    line("dayCount", result.dayCount);
    line("quoteCount", result.quoteCount);
    line("sharpeRatio", result.sharpeRatio);
    line("standardAnnualizedReturn", result.standardAnnualizedReturn);
    line("strategyReturn", result.strategyReturn);
    line("urAsset", result.urAsset);
    line("volatility", result.volatility);
    line("winRatio", result.winRatio);
    text << std::string(RULE_WIDTH, '-') << "\n";
    return text.str();
}

void StrategyProxy::processBackTestResult(const EventPtr& event) {
    const algo::BTResultTotal& total = event->getObject<algo::BTResultTotal>();
    RynBackTestResult result;
    result.backTestId = total.backTestId;
    result.annualizedReturn = total.annualizedReturn;
    result.maximumDrawdown = total.maximumDrawdown;
    result.sharpeRatio = total.sharpeRatio;
    result.standardAnnualizedReturn = total.standardAnnualizedReturn;
    result.dayCount = total.dayCount;
    result.volatility = total.volatility;
    result.strategyReturn = total.strategyReturn;
    result.urAsset = total.urAsset;
    result.quoteCount = total.quoteCount;
    result.costTime = total.costTime;
    result.winRatio = total.winRatio;
    // The printed text is built from the copy read back from the DataManager, and the strategy's
    // callback runs only after it has been written and flushed.
    DataManager::getInstance()->setRynBackTestResult(result);
    std::cout << backTestResultText(DataManager::getInstance()->getRynBackTestResult()) << std::flush;
    onProcessBackTestResult();
}

}  // namespace ryn
