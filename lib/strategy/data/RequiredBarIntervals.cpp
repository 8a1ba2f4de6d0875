/*
 * Keeps the required (bar type, interval) pairs, each with the largest day count asked for, plus
 * the set of their spans, all under one mutex. add is the only writer, and the readers return
 * copies.
 */
#include "strategy/data/RequiredBarIntervals.h"

#include <algorithm>

#include "strategy/store/KBarKey.h"

namespace ryn {

void RequiredBarIntervals::add(int32_t barType, int32_t interval, int32_t count) {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto known = std::find_if(_intervals.begin(), _intervals.end(), [&](const algo::BarInterval& required) {
        return required.barType == barType && required.interval == interval;
    });
    if (known != _intervals.end()) {
        // A duplicate only raises the count: add(1, 5, 3) then add(1, 5, 2) keeps 3, and the span
        // is already in the set.
        known->prepareTradeDate = std::max(known->prepareTradeDate, count);
        return;
    }
    algo::BarInterval added;
    added.barType = barType;
    added.interval = interval;
    added.prepareTradeDate = count;
    _intervals.push_back(added);
    // Two pairs that give the same span in seconds share one entry of the span set.
    _spans.insert(KBarSpan::seconds(barType, interval));
    std::sort(_intervals.begin(), _intervals.end(), [](const algo::BarInterval& left, const algo::BarInterval& right) {
        return left.barType != right.barType ? left.barType < right.barType : left.interval < right.interval;
    });
}

std::vector<algo::BarInterval> RequiredBarIntervals::intervals() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _intervals;
}

bool RequiredBarIntervals::containsSpan(int64_t spanSeconds) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _spans.count(spanSeconds) != 0;
}

std::set<int64_t> RequiredBarIntervals::spans() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _spans;
}

}  // namespace ryn
