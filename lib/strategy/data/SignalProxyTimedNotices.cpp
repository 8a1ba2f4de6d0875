// The timed daily-bar notice: the bar host sends, once a day at a registered second, the day's
// bars of a registered span (event 3207). The registration (request 3206) is kept and sent again
// after every reconnect; the notice's bars go to the store and the engine, and the engine asks
// whether today's notice has arrived.
//
// Lock order: the timing lock, then the client's connect lock (inside subscribe). The I/O thread
// re-registers from the connection-state callback, which the client calls outside its connect
// lock, so the two orders never cross.
#include <sstream>

#include "common/Clock.h"
#include "common/DateUtil.h"
#include "event/EventFactory.h"
#include "records/algo/KBarTimingNotify.h"
#include "records/algo/KBarTimingNotifyReq.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/data/TimingBarSpan.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// The custom-message type under which each accepted notice's summary goes to the engine.
constexpr int32_t kTimingMessageType = 4;

// Appends the separator after every item, including the last, so {"a","b"} with " " gives "a b ";
// no items give an empty string.
std::string joined(const std::vector<std::string>& texts, const std::string& separator) {
    std::string text;
    for (const std::string& item : texts) text += item + separator;
    return text;
}

}  // namespace

// Each new connection sends the kept registration again; a lost connection goes to onClose.
void SignalProxy::onConnect(bool connected) {
    if (connected) {
        reRegTimingDailyBarUpdate();
    } else {
        onClose();
    }
}

// Returns without change in back-tests, for no symbols, for a zero notice time, or for a span
// shorter than 300 seconds. In those cases the kept values stay those of the last accepted
// registration, and the next reconnect sends them again.
void SignalProxy::regTimingDailyBarUpdate(const std::vector<std::string>& symbols, int64_t notifyTimeSec,
                                          const algo::BarInterval& interval) {
    if (isBackTest() || symbols.empty() || notifyTimeSec == 0) return;
    if (!isTimingBarSpan(KBarSpan::seconds(interval.barType, interval.interval))) return;

    std::lock_guard<std::recursive_mutex> lock(_timingLock);
    KLOG_INFO("regtiming ntfbar: symbols=" << joined(symbols, " ") << "|notifyTimeSec=" << notifyTimeSec
                                           << "|ntfBarInterval=" << interval.writeToJsonString() << "|next ntftime="
                                           << DateUtil::msToStamp(DateUtil::nextTimeOfDayMs(notifyTimeSec)));
    // The handler is in place before the subscription and request go out, so a notice sent in
    // reply finds it.
    regHandler(KBAR_TIMING_NOTIFY_RSP_EVENT_ID, &SignalProxy::processTimingBarUpdate);
    const std::string strategyId = StaticConfigManager::getInstance()->getStrategyId();
    const std::shared_ptr<RemoteEventClient> client = getClient();
    // With no client nothing is sent, yet the values below are still kept, so the reconnect path
    // sends them once a connection exists.
    if (client) {
        client->subscribe(KBAR_TIMING_NOTIFY_RSP_EVENT_ID, strategyId, std::string());
        EventPtr request = createReqEvent(KBAR_TIMING_NOTIFY_REQ_EVENT_ID, strategyId, std::string(), std::string());
        algo::KBarTimingNotifyReq& registration = request->getObject<algo::KBarTimingNotifyReq>();
        registration.symbols = symbols;
        registration.barType = interval.barType;
        registration.interval = interval.interval;
        registration.notifyTimeSec = notifyTimeSec;
        registration.strategyId = strategyId;
        client->sendRemoteEvent(request);
    }
    _regTimingSymbols = symbols;
    _notifyTimeSec.store(notifyTimeSec);
    _ntfBarInterval = interval;
}

// Holds the timing lock across the inner call, which takes the same recursive lock again. Before
// any registration the kept symbols are empty, so the inner call returns at once and only the log
// line remains.
void SignalProxy::reRegTimingDailyBarUpdate() {
    if (isBackTest()) return;
    std::lock_guard<std::recursive_mutex> lock(_timingLock);
    // Copies: the registration replaces the kept values with themselves.
    const std::vector<std::string> symbols = _regTimingSymbols;
    const algo::BarInterval interval = _ntfBarInterval;
    regTimingDailyBarUpdate(symbols, _notifyTimeSec.load(), interval);
    KLOG_INFO("reconnect regtiming update!_regTimingSymbols size=" << symbols.size() << "|_notifyTimeSec="
                                                                   << _notifyTimeSec.load() << "|_ntfBarInterval="
                                                                   << interval.writeToJsonString());
}

// Takes the date from the process clock. The whole notice, bars and notified mark alike, is
// dropped when that date trades in none of the owner's trade markets, and an empty market list
// counts as none. If the engine is gone, the date is already marked but no bar is fed on.
void SignalProxy::processTimingBarUpdate(const EventPtr& event) {
    const algo::KBarTimingNotify& notice = event->getObject<algo::KBarTimingNotify>();
    const std::string currentDate = DateUtil::secToDateStr(Clock::getInstance()->getNowMs() / 1000);
    KLOG_INFO("barNtf=" << notice.writeToJsonString() << "|currentDate=" << currentDate);

    const std::vector<std::string> markets = _owner.getTradeMarkets();
    bool trading = false;
    for (const std::string& market : markets) {
        if (MarketSessionManager::getInstance()->isTradingDay(currentDate, market)) {
            trading = true;
            break;
        }
    }
    if (!trading) {
        std::string marketList;
        for (const std::string& market : markets) marketList += (marketList.empty() ? "" : "|") + market;
        KLOG_INFO("currentDate is not trading day!currentDate=" << currentDate << "|markets=" << marketList);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(_timingLock);
        // A second notice on the same date leaves the mark as it is; only the first notice on a
        // new date sets it.
        if (currentDate != _notifiedTradeDate) {
            _timingNotified = true;
            _notifiedTradeDate = currentDate;
        }
    }
    std::ostringstream text;
    text << "timing bar notify!trade date=" << currentDate << ",data size=" << notice.barList.data.size();
    const std::shared_ptr<StrategyEngineLink> engine = _owner.getStrategyProxy();
    if (!engine) {
        KLOG_ERROR("strategy is already expired");
        return;
    }
    engine->sendCustomMsg(text.str(), kTimingMessageType);
    KLOG_INFO(text.str());
    for (const algo::KBar& bar : notice.barList.data) onNewBar(bar, false);
}

// The trade date must be in the form secToDateStr gives. Asking about any other date clears the
// mark but keeps the notified date. So after a notice on D, asking D gives true, asking E gives
// false, and asking D again gives false, as does a later notice on D.
bool SignalProxy::checkTimingBarNotified(const std::string& tradeDate) {
    if (isBackTest()) return false;
    std::lock_guard<std::recursive_mutex> lock(_timingLock);
    if (tradeDate == _notifiedTradeDate) return _timingNotified;
    _timingNotified = false;
    return false;
}

}  // namespace ryn
