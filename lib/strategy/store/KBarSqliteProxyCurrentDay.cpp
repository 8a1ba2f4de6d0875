// The current day's bars: live bar updates merge into them on the bar-host client's thread while
// history reads take from them on a reader's thread, so every access holds the store mutex
// (for one merge or one lookup, never while a file is open).
#include "common/ENO.h"
#include "common/TimeUnits.h"
#include "strategy/store/KBarKey.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "util/TC_Logger.h"

namespace ryn {

int KBarSqliteProxy::updateCurrentDayBar(const algo::KBar& bar, bool isFinal) {
    refreshCurrentDayBar(bar, isFinal);
    return ENO_SUCC;
}

void KBarSqliteProxy::clearPending(int32_t /*tradeDate*/) {
    std::lock_guard<std::mutex> lock(currentDayMutex_);
    currentDayBars_.clear();
}

bool KBarSqliteProxy::holdsCurrentDayBarsBefore(const std::string& key, int32_t date) {
    std::lock_guard<std::mutex> lock(currentDayMutex_);
    const auto entry = currentDayBars_.find(key);
    return entry != currentDayBars_.end() && entry->second.tradeDate < date;
}

// A bar of a timed notice (isFinal false) stands in for the newest bar until the next later bar
// takes its place; a pushed bar (isFinal true) stays and a later bar is added after it. A daily
// bar always replaces the day's single bar.
void KBarSqliteProxy::refreshCurrentDayBar(const algo::KBar& bar, bool isFinal) {
    std::lock_guard<std::mutex> lock(currentDayMutex_);
    const std::string key = getKBarKey(bar.symbol, bar.timeSpan);
    const auto found = currentDayBars_.find(key);
    if (found == currentDayBars_.end()) {
        CurrentDayBar entry;
        entry.tradeDate = bar.tradeDate;
        entry.group.symbol = bar.symbol;
        entry.group.timeSpan = bar.timeSpan;
        entry.group.bars.push_back(bar);
        entry.isFinal = isFinal;
        currentDayBars_.emplace(key, std::move(entry));
        return;
    }
    CurrentDayBar& entry = found->second;
    if (entry.tradeDate != bar.tradeDate) {
        KLOG_INFO("tradedate change!barKey :" << key << "|last tradedate=" << entry.tradeDate
                                              << "|bar tradedate=" << bar.tradeDate);
        entry.tradeDate = bar.tradeDate;
        entry.group.bars.clear();
    }
    std::vector<algo::KBar>& bars = entry.group.bars;
    if (bars.empty()) {
        bars.push_back(bar);
    } else {
        algo::KBar& last = bars.back();
        if (bar.timeSpan == kSecondsPerDay || bar.timeStop == last.timeStop) {
            last = bar;
        } else if (bar.timeStop > last.timeStop) {
            if (entry.isFinal) {
                bars.push_back(bar);
            } else {
                last = bar;
            }
        } else {
            KLOG_ERROR("error bar timestamp!barlast=" << last << "|bar=" << bar);
        }
    }
    entry.isFinal = isFinal;
}

int KBarSqliteProxy::loadCurrentDayBar(const algo::RefData& refData, int32_t tradeDate, int32_t barType,
                                       int32_t interval, int64_t endTime, uint32_t count,
                                       std::vector<algo::KBar>& collected) {
    std::lock_guard<std::mutex> lock(currentDayMutex_);
    const auto found = currentDayBars_.find(getKBarKey(refData.symbol, KBarSpan::seconds(barType, interval)));
    if (found == currentDayBars_.end()) return kNoCurrentDayEntry;
    if (found->second.tradeDate != tradeDate) return kCurrentDayOfOtherDate;
    takeBars(found->second.group, endTime, count, collected);
    return ENO_SUCC;
}

}  // namespace ryn
