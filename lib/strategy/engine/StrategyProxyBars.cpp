// Bar subscriptions at the bar host for a new live trade date, and the strategy's history bars,
// read from the local K-bar cache only (never from a server), aligned to the symbol's bar slots.
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "common/Clock.h"
#include "common/StrategyException.h"
#include "common/TimeUnits.h"
#include "records/algo/BarInterval.h"
#include "records/algo/KBarReq.h"
#include "refdata/ExFactorUtil.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/engine/StrategyProxy.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// The required intervals with the match interval appended when none equals it.
std::vector<algo::BarInterval> intervalsToSubscribe(DataManager& dataManager) {
    std::vector<algo::BarInterval> intervals = dataManager.getRequireBars();
    const algo::BarInterval matchInterval = DataManager::getMatchBarInterval();
    if (std::find(intervals.begin(), intervals.end(), matchInterval) == intervals.end()) {
        intervals.push_back(matchInterval);
    }
    return intervals;
}

template <typename Items, typename Text>
std::string eachFollowedBySpace(const Items& items, Text text) {
    std::string joined;
    for (const auto& item : items) joined += text(item) + " ";
    return joined;
}

std::string symbolsText(const std::vector<std::string>& symbols) {
    return eachFollowedBySpace(symbols, [](const std::string& symbol) { return symbol; });
}

// The second of the day the timed daily notice comes at: the configured daily close time when
// set, else the closing session time; 0 for none.
int64_t timingNoticeSecond() {
    const int64_t configured = StaticConfigManager::getInstance()->dailyCloseTime;
    if (configured == 0) return DataManager::getMatchCloseSec();
    KLOG_INFO("daily close time use config! closeSec=" << configured);
    return configured;
}

// The cache request for the `count` bars of the span up to `nowMs`: minute bars below a day,
// daily bars from a day on.
algo::KBarReq historyRequest(const std::string& symbol, int32_t timeSpan, int32_t count, int64_t nowMs) {
    algo::KBarReq request;
    request.symbol = symbol;
    const bool minutes = timeSpan < kSecondsPerDay;
    request.barType = minutes ? KBarSpan::kMinuteBarType : KBarSpan::kDailyBarType;
    request.interval = static_cast<int32_t>(timeSpan / (minutes ? kSecondsPerMinute : kSecondsPerDay));
    request.beginTime = 0;
    request.endTime = nowMs;
    // A negative count wraps, as the wire's unsigned field would; the fill refuses it later.
    request.count = static_cast<uint32_t>(count);
    return request;
}

// One history question and what the engine knew when it was asked.
struct HistoryQuery {
    std::string symbol;
    int32_t timeSpan = 0;
    int32_t count = 0;
    int32_t priceMode = 0;
    int32_t skipFill = 0;
    int64_t nowMs = 0;
    int32_t tradeDate = 0;
};

// Only a live run, filling, with a span the bar host sends timed notices for, carries the
// current unfinished bar once today's notice has come.
bool carriesLatestBar(DataManager& dataManager, const HistoryQuery& query) {
    if (query.skipFill != 0 || !DataManager::supportTimingBar(int64_t{query.timeSpan}) || StrategyProxy::isBackTest()) {
        return false;
    }
    return dataManager.getSignalProxy().checkTimingBarNotified(std::to_string(query.tradeDate));
}

// History comes only in the spans the strategy declared, whose days the preparation keeps.
void requireDeclaredSpan(const DataManager& dataManager, int32_t timeSpan) {
    if (!dataManager.isInRequireBars(timeSpan)) {
        throw StrategyException("This bar timespan is not required,please call function 'setRequire'!");
    }
}

int32_t readHistoryBars(DataManager& dataManager, const HistoryQuery& query, std::vector<algo::KBar>& bars) {
    return dataManager.getBarsByReq(historyRequest(query.symbol, query.timeSpan, query.count, query.nowMs), bars);
}

template <typename Bar>
std::vector<Bar> priceAdjusted(std::vector<Bar> bars, int32_t priceMode) {
    if (priceMode == 0) return bars;
    std::vector<Bar> adjusted;
    ExFactorUtil::getInstance()->adjustBars(adjusted, bars, priceMode);
    return adjusted;
}

// The bars as asked for: as read with skipFill, else aligned to the bar slots with the empty
// ones filled.
template <typename Bar>
std::vector<Bar> alignedUnlessSkipped(DataManager& dataManager, std::vector<Bar> bars, const HistoryQuery& query,
                                      bool latestBar) {
    if (bars.empty() || query.skipFill != 0) return bars;
    return dataManager.fillHistoryBars(bars, query.symbol, query.timeSpan, query.nowMs, query.count, latestBar);
}

HistoryQuery historyQuery(const std::string& symbol, int32_t timeSpan, int32_t count, int32_t priceMode,
                          int32_t skipFill, int32_t tradeDate) {
    return HistoryQuery{symbol, timeSpan, count, priceMode, skipFill, Clock::getInstance()->getNowMs(), tradeDate};
}

}  // namespace

void StrategyProxy::subscribeBarUpdate(int32_t tradeDate) {
    if (isBackTest()) return;
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    const std::vector<algo::BarInterval> intervals = intervalsToSubscribe(*dataManager);
    const std::vector<std::string> symbols = dataManager->getAllFocusAndPositionSymbols();
    dataManager->getSignalProxy().subscribeBarUpdate(symbols, intervals);
    KLOG_INFO("subscribeBarUpdate tradeDate="
              << tradeDate << "|allBarInterval="
              << eachFollowedBySpace(intervals, [](const algo::BarInterval& each) { return each.writeToJsonString(); })
              << "|symbolHoldsAndFocus.size=" << symbols.size() << "|" << symbolsText(symbols));

    const int64_t closeSec = timingNoticeSecond();
    const algo::BarInterval matchInterval = DataManager::getMatchBarInterval();
    if (!DataManager::supportTimingBar(matchInterval) || closeSec == 0) return;
    KLOG_INFO("subscribeBarUpdate  regtiming tradeDate=" << tradeDate << "|matchBarInterval="
                                                         << matchInterval.writeToJsonString()
                                                         << "|symbolHoldsAndFocus.size=" << symbols.size() << "|"
                                                         << symbolsText(symbols) << "|closeSec=" << closeSec);
    dataManager->getSignalProxy().regTimingDailyBarUpdate(symbols, closeSec, matchInterval);
}

std::vector<RynBar> StrategyProxy::getBarsHistory(const std::string& symbol, int32_t timeSpan, int32_t count,
                                                  int32_t priceMode, int32_t skipFill) {
    const auto started = std::chrono::steady_clock::now();
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    requireDeclaredSpan(*dataManager, timeSpan);
    const HistoryQuery query = historyQuery(symbol, timeSpan, count, priceMode, skipFill, getTradeDate());
    const bool latestBar = carriesLatestBar(*dataManager, query);
    std::vector<algo::KBar> read;
    const int32_t code = readHistoryBars(*dataManager, query, read);
    if (code != 0) throw StrategyException("getBarsHistory fail: " + std::to_string(code));
    std::vector<RynBar> bars = priceAdjusted(DataManager::toRynBars(read), priceMode);
    KLOG_DEBUG(symbol << ",timeSpan=" << timeSpan << ",nowTime=" << query.nowMs << ",count=" << count
                      << ",priceMode=" << priceMode << ",bars size=" << read.size() << ",obars size=" << bars.size()
                      << "|"
                      << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                               started)
                             .count());
    return alignedUnlessSkipped(*dataManager, std::move(bars), query, latestBar);
}

int32_t StrategyProxy::getBarsHistory(const std::string& symbol, int32_t timeSpan, int32_t count,
                                      const HistoryBarsConsumer& consumer, int32_t priceMode, int32_t skipFill) {
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    requireDeclaredSpan(*dataManager, timeSpan);
    const HistoryQuery query = historyQuery(symbol, timeSpan, count, priceMode, skipFill, getTradeDate());
    const bool latestBar = carriesLatestBar(*dataManager, query);
    std::vector<algo::KBar> read;
    const int32_t code = readHistoryBars(*dataManager, query, read);
    if (code != 0) return code;
    std::vector<algo::KBar> bars = priceAdjusted(std::move(read), priceMode);
    if (bars.empty()) return 0;
    consumer(alignedUnlessSkipped(*dataManager, std::move(bars), query, latestBar));
    return 0;
}

}  // namespace ryn
