// Handlers that turn market events into strategy callbacks: quotes, first quotes, bars, group
// ends, group timers and analyzer timers; and the bar callback that queues new bars.
#include "common/Clock.h"
#include "common/DateUtil.h"
#include "event/EventFactory.h"
#include "records/algo/QuoteGroupEnd.h"
#include "records/algo/QuoteGroupTimer.h"
#include "records/algo/StrategyFirstQuote.h"
#include "records/ryn/EVEmpty.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Event id given to each bar that onNewBar pushes onto the engine's own queue, so that bar is
// handled later on the loop thread.
constexpr int32_t BAR_EVENT_ID = 1516;
// Event id of the acknowledgement sent to the strategy server after every group end in a
// back-test.
constexpr int32_t GROUP_END_ACK_EVENT_ID = 2055;
// Timer cycle that regAnalyzer gives a newly registered analyzer: 60000 ms, one minute.
constexpr uint32_t DEFAULT_TIMER_CYCLE_MS = 60000;
// Group timeout that regAnalyzer passes to setGroupMode: 10000 ms, ten seconds.
constexpr uint32_t DEFAULT_GROUP_TIMEOUT_MS = 10000;

}  // namespace

// Copies the quote field by field into a bar. The bar's stop time is the quote's exchange time,
// volume and turnover take the quote's last-tick values, and the cumulative totals are carried
// over unchanged.
algo::KBar StrategyProxy::quoteToKBar(const algo::Quote& quote) {
    algo::KBar bar;
    bar.symbol = quote.symbol;
    bar.tradeDate = quote.tradeDate;
    bar.timeStop = quote.timeExch;
    bar.timeSpan = quote.timeSpan;
    bar.high = quote.high;
    bar.low = quote.low;
    bar.open = quote.open;
    bar.close = quote.close;
    bar.volume = quote.lastVolume;
    bar.turnover = quote.lastTurnover;
    bar.totalVolume = quote.totalVolume;
    bar.totalTurnover = quote.totalTurnover;
    bar.preClose = quote.preClose;
    bar.position = quote.position;
    bar.settle = quote.settle;
    bar.preSettle = quote.preSettle;
    return bar;
}

// Stores the quote, then filters it before calling the strategy. Storage, the clock update and the
// back-test order check happen before the group-only and time-range filters, so those effects take
// place even for quotes that produce no callback.
void StrategyProxy::processQuote(const EventPtr& event) {
    const algo::Quote& quote = event->getObject<algo::Quote>();
    KLOG_DEBUG(event->toString() << "|quote=" << quote);
    // A non-zero timeSpan marks a quote that carries a bar. For example, a timeSpan of 60 takes
    // the bar path, while 0 takes the plain-quote path.
    const bool carriesBar = quote.timeSpan != 0;
    // A quote with no symbol is only logged: it is not stored and does not move the clock, but it
    // still passes through the filters below.
    if (!quote.symbol.empty()) {
        if (carriesBar) {
            DataManager::getInstance()->setBar(quoteToKBar(quote));
        } else {
            DataManager::getInstance()->setQuote(quote);
        }
        Clock::getInstance()->latestEventTime.store(quote.timeExch);
    } else {
        KLOG_ERROR("unkown quote:" << quote);
    }
    // A back-test replays its bars as quotes: each one is a slicing step of the orders.
    if (carriesBar && isBackTest() && isAlgoOn()) checkAlgoOrder(quoteToKBar(quote));
    // In group-only mode the data is stored, but no per-quote callback is made.
    if (isGroupModeOnly()) return;
    if (!isMatchTime(quote.timeExch)) {
        KLOG_DEBUG("quote time is not in range!" << DateUtil::msToStamp(quote.timeExch));
        return;
    }
    // Only a back-test turns a bar-carrying quote into a bar callback; in a live run such a quote
    // still reaches onProcessQuote.
    if (carriesBar && isBackTest()) {
        onProcessKBar(quoteToKBar(quote));
    } else {
        onProcessQuote(quote);
    }
}

// First quotes are filtered by the trade-date flag only, with no time-range check.
void StrategyProxy::processFirstQuote(const EventPtr& event) {
    const algo::StrategyFirstQuote& first = event->getObject<algo::StrategyFirstQuote>();
    if (_isNotMatchDate) {
        KLOG_DEBUG("no match date");
        return;
    }
    onProcessFirstQuote(first.quote);
}

void StrategyProxy::processKBar(const EventPtr& event) {
    const algo::KBar& bar = event->getObject<algo::KBar>();
    // The algo order check runs before the date and mode checks, so order slicing goes on even on
    // days that produce no callback.
    if (isAlgoOn()) checkAlgoOrder(bar);
    if (_isNotMatchDate) {
        KLOG_DEBUG("no match date");
        return;
    }
    if (isGroupModeOnly()) return;
    if (isMatchTime(bar.timeStop)) {
        onProcessKBar(bar);
    } else {
        KLOG_DEBUG("bar time is not in range!" << DateUtil::msToStamp(bar.timeStop));
    }
}

// The group-end callback runs with an empty group name. In a back-test, the clock update and the
// acknowledgement happen even when the callback was skipped.
void StrategyProxy::processQuoteGroupEnd(const EventPtr& event) {
    const int64_t groupTime = event->getObject<algo::QuoteGroupEnd>().timeExch;
    if (!isSingleModeOnly() && isMatchTime(groupTime)) {
        if (_isNotMatchDate) {
            KLOG_DEBUG("no match date");
        } else {
            onProcessQuoteGroupEnd(groupTime, std::string());
        }
    }
    if (isBackTest()) {
        Clock* clock = Clock::getInstance();
        clock->latestEventTime.store(groupTime);
        // Sent after the clock has been set to the group time, so the acknowledgement's text
        // carries the clock's reading from after that update.
        const EventPtr ack = createEvent(GROUP_END_ACK_EVENT_ID);
        ack->getObject<EVEmpty>().text = DateUtil::msToStamp(clock->getNowMs());
        sendStrategyEvent(ack);
    }
    KLOG_INFO("groupEnd=" << DateUtil::msToStamp(groupTime));
}

void StrategyProxy::processQuoteGroupTimer(const EventPtr& event) {
    const algo::QuoteGroupTimer& timer = event->getObject<algo::QuoteGroupTimer>();
    if (_isNotMatchDate) {
        KLOG_DEBUG("no match date");
        return;
    }
    // A timer whose group has already finished at that time is dropped, with no callback and no
    // new end time recorded.
    if (isGroupFinished(timer.name, timer.timeExch)) {
        KLOG_INFO("group_pass!quoteGroupTimer=" << timer << "|group have finished!timeExch="
                                                << DateUtil::msToStamp(timer.timeExch));
        return;
    }
    KLOG_INFO("group_call! quoteGroupTimer=" << timer << "|timeExch=" << DateUtil::msToStamp(timer.timeExch));
    if (isMatchTime(timer.timeExch)) onProcessQuoteGroupEnd(timer.timeExch, timer.name);
    // The end time is recorded even when the timer fell outside the time range and no callback
    // ran.
    setGroupEndTime(timer.name, timer.timeExch);
}

void StrategyProxy::processLocalTimerEvent(const EventPtr& event) {
    onProcessLocalTimerEvent(event->getObject<algo::AnalyzerTimer>());
}

// Every bar is stored and moves the clock. Only a bar whose span equals the seconds of the
// configured match interval is queued for the strategy.
void StrategyProxy::onNewBar(const algo::KBar& bar) {
    DataManager::getInstance()->setBar(bar);
    Clock::getInstance()->latestEventTime.store(bar.timeStop);
    // The data manager's interval is a default one while none is configured: nothing here may
    // throw on the bar host's I/O thread.
    const algo::BarInterval matchInterval = DataManager::getMatchBarInterval();
    if (bar.timeSpan != KBarSpan::seconds(matchInterval.barType, matchInterval.interval)) {
        KLOG_DEBUG("time span not match bar!symbol=" << bar.symbol << "|span=" << bar.timeSpan
                                                     << "|matchbar=" << matchInterval.writeToJsonString());
        return;
    }
    const EventPtr event = createEvent(BAR_EVENT_ID);
    event->setObject(bar);
    // The bar is queued, not processed here, so the strategy's callback runs on the loop thread
    // and not on this caller's thread.
    _eventQueue.push_back(event);
    // The group-end check runs only after the bar is queued, and never in single mode.
    if (!isSingleModeOnly()) checkBarGroupEnd(bar);
}

// Registering the same name again resets its cycle to the default and calls setGroupMode again.
// The method always returns 0.
int32_t StrategyProxy::regAnalyzer(const std::string& analyzerName) {
    _analyzerTimerCycles[analyzerName] = DEFAULT_TIMER_CYCLE_MS;
    setGroupMode(analyzerName, DEFAULT_GROUP_TIMEOUT_MS, false, false);
    return 0;
}

}  // namespace ryn
