// Live bars the bar host pushes (event 3202): merged into the store's current-day bars and passed
// to the engine's bar callback.
#include "common/DateUtil.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/data/TimingBarSpan.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Bars stopping from 20:00:00 on belong to the evening and are always passed on.
constexpr int64_t kEveningSecond = 72000;

}  // namespace

void SignalProxy::subscribe(int32_t eventId, const std::string& key) {
    const std::shared_ptr<RemoteEventClient> client = getClient();
    if (client) client->subscribe(eventId, key, std::string());
}

void SignalProxy::subscribeBarUpdate(const std::vector<std::string>& symbols,
                                     const std::vector<algo::BarInterval>& intervals) {
    regHandler(KBAR_UPDATE_EVENT_ID, &SignalProxy::processNewBar);
    if (symbols.empty()) return;
    bool subscribed = false;
    for (const std::string& symbol : symbols) {
        if (_stopFlag.load()) return;
        if (_subscribedSymbols.count(symbol) != 0) continue;
        for (const algo::BarInterval& interval : intervals) {
            if (_stopFlag.load()) return;
            subscribe(KBAR_UPDATE_EVENT_ID, getKBarKey(symbol, interval.barType, interval.interval));
        }
        subscribed = true;
    }
    // The remembered set is this call's symbols, not a union with earlier calls.
    if (subscribed) _subscribedSymbols = std::unordered_set<std::string>(symbols.begin(), symbols.end());
}

void SignalProxy::processNewBar(const EventPtr& event) { onNewBar(event->getObject<algo::KBar>(), true); }

void SignalProxy::onNewBar(const algo::KBar& bar, bool isFinal) {
    KLOG_INFO("on newbar !symbol=" << bar.symbol << "|timespan=" << bar.timeSpan
                                   << "|bar=" << bar.writeToJsonString());
    const std::shared_ptr<KBarProxy> store = getKBarStore();
    if (store) store->updateCurrentDayBar(bar, isFinal);

    // After the timed notice delivered the day's bars, later pushes of them are not repeated to
    // the strategy.
    const int64_t barSecond = DateUtil::secondsOfDay(bar.timeStop);
    const int64_t notifyTimeSec = _notifyTimeSec.load();
    if (isTimingBarSpan(bar.timeSpan) && notifyTimeSec != 0 && notifyTimeSec < barSecond &&
        barSecond < kEveningSecond) {
        KLOG_INFO("bar after notify !symbol=" << bar.symbol << "|timespan=" << bar.timeSpan
                                              << "|bar=" << bar.writeToJsonString()
                                              << "|_notifyTimeSec=" << notifyTimeSec << "|barSec=" << barSecond);
        return;
    }
    const BarCallback callback = barCallback();
    if (callback) callback(bar);
}

}  // namespace ryn
