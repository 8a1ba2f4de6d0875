/*
 * Holds the engine's default strategy callbacks, the intake of timer and server events into the
 * queue, and queries on the configuration and on symbols' sessions. Session queries resolve the
 * symbol through the reference data, raising for an unknown one, and read the session at the run
 * clock's now.
 */
#include "strategy/engine/StrategyProxy.h"

#include "common/Clock.h"
#include "common/StrategyException.h"
#include "refdata/MarketSession.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/engine/MatchTime.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

constexpr int64_t MS_PER_SECOND = 1000;

// The symbol's reference data; an unknown symbol raises "symbol not exist: '<symbol>'".
algo::RefData refDataOf(const std::string& symbol) {
    algo::RefData refData;
    if (RefDataManager::getInstance()->getRefData(symbol, refData) != 0) {
        throw StrategyException("symbol not exist: '" + symbol + "'");
    }
    return refData;
}

MarketSession sessionAt(const std::string& symbol, int64_t timeMs) {
    MarketSession session;
    MarketSessionManager::getInstance()->getMarketSession(session, timeMs, refDataOf(symbol));
    return session;
}

}  // namespace

StrategyProxy::StrategyProxy() = default;

// These defaults do nothing and return 0; a concrete engine overrides only the callbacks it needs.
void StrategyProxy::onInitialize() {}
int32_t StrategyProxy::onProcessStrategyInfo(const algo::StrategyInfo&) { return 0; }
int32_t StrategyProxy::onProcessStrategyInitInfo(const algo::StrategyInitInfo&) { return 0; }
int32_t StrategyProxy::onProcessStrategyDynamicParam(const algo::StrategyDynamicParam&) { return 0; }
int32_t StrategyProxy::onProcessStrategyDynamicRun(const algo::StrategyDynamicRun&) { return 0; }
int32_t StrategyProxy::onProcessAccount(const algo::Account&) { return 0; }
int32_t StrategyProxy::onProcessOverallPosition(const algo::OverallPosition&) { return 0; }
int32_t StrategyProxy::onProcessMarketDynamic(const algo::MarketDynamicInfo&) { return 0; }
void StrategyProxy::onStrategyExit(const algo::ExternalStrategyExit&) { KLOG_INFO("onStrategyExit"); }
int32_t StrategyProxy::onProcessBackTestResult() { return 0; }

void StrategyProxy::onTimerEvent(const EventPtr& event) {
    const int32_t id = event->getEventId();
    // Only these two ids are queued; any other timer event is dropped here without a log.
    if (id == LOCAL_TIMER_EVENT_ID) {
        _eventQueue.push_back(event);
    } else if (id == QUOTE_GROUP_TIMER_EVENT_ID) {
        KLOG_INFO("push group timer event!" << event->toString());
        _eventQueue.push_back(event);
    }
}

void StrategyProxy::onNetEvent(const EventPtr& event) {
    // The server's exit notice ends the waits of the data services like a local exit request.
    if (event && event->getEventId() == EXIT_EVENT_ID) noteExitRequest(event, false);
    _eventQueue.push_back(event);
}

bool StrategyProxy::isBackTest() { return StaticConfigManager::getInstance()->backTest; }

bool StrategyProxy::isAlgoOn() { return StaticConfigManager::getInstance()->getAlgoParam().on; }

bool StrategyProxy::isMatchTime(int64_t timeMs) {
    return isWithinMatchTimeRanges(timeMs, StaticConfigManager::getInstance()->getMatchTimes());
}

bool StrategyProxy::isTradingNow(const std::string& symbol) const {
    const MarketSession session = sessionAt(symbol, Clock::getInstance()->getNowMs());
    // Both flags are required: a session marked as trading on a day that is not a trade date does
    // not count.
    return session.isTradeDate && session.isTrading;
}

int64_t StrategyProxy::getSeconds2NextCloseTime(const std::string& symbol) const {
    const int64_t now = Clock::getInstance()->getNowMs();
    const int64_t close = MarketSessionManager::getInstance()->getTradeDayCloseTime(now, refDataOf(symbol));
    // Integer division truncates: now at 10000 ms and close at 12500 ms give 2 seconds, and a
    // close already passed gives zero or less.
    return (close - now) / MS_PER_SECOND;
}

int64_t StrategyProxy::getSeconds2NextStartTime(const std::string& symbol) const {
    const int64_t now = Clock::getInstance()->getNowMs();
    // Truncated the same way, measured to the next absolute session start.
    return (sessionAt(symbol, now).getNextAbsStartTime() - now) / MS_PER_SECOND;
}

}  // namespace ryn
