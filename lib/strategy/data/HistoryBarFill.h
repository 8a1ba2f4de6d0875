#pragma once
// Turns cached bars into a gap-free series aligned to the bar slots of a symbol's trading time:
// each slot without a bar gets a flat, suspended copy of the bar next to it. The bar-host
// client's range query and the data manager's history bars use it.
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "common/DateUtil.h"
#include "common/StrategyException.h"
#include "records/RynBar.h"
#include "records/algo/KBar.h"

namespace ryn {

// Bar slots (trade date, bar stop time in ms), newest first.
using BarSlots = std::deque<std::pair<int32_t, int64_t>>;

// The filler of a slot: the bar flat at its close, no volume, marked suspended, at the slot.
template <typename Bar>
Bar flatBarAtSlot(const Bar& bar, const std::pair<int32_t, int64_t>& slot) {
    Bar filler = bar;
    filler.tradeDate = slot.first;
    filler.timeStop = slot.second;
    filler.open = filler.high = filler.low = bar.close;
    filler.volume = filler.turnover = filler.totalVolume = filler.totalTurnover = 0;
    filler.isSuspended = true;
    return filler;
}

inline algo::KBar slotFiller(const algo::KBar& bar, const std::pair<int32_t, int64_t>& slot) {
    return flatBarAtSlot(bar, slot);
}

// The value record's filler also shows its new stop time as text.
inline RynBar slotFiller(const RynBar& bar, const std::pair<int32_t, int64_t>& slot) {
    RynBar filler = flatBarAtSlot(bar, slot);
    filler.timeStr = DateUtil::msToStamp(slot.second);
    return filler;
}

// The bars (oldest first) walked newest first against the slots (newest first): a bar on its
// slot is taken, an empty slot newer than the current bar or met by a bar off the slots gets
// that bar's filler. At most `count` bars, oldest first; slots older than the oldest bar stay
// empty. With includeLatest the newest bar comes first unchanged and uses no slot.
template <typename Bar, typename MakeFiller>
std::vector<Bar> alignBarsToSlots(const std::vector<Bar>& bars, const BarSlots& slots, std::size_t count,
                                  bool includeLatest, MakeFiller makeFiller) {
    std::vector<Bar> newestFirst;
    std::size_t barIndex = bars.size();
    std::size_t slotIndex = 0;
    if (includeLatest && barIndex > 0 && count > 0) {
        newestFirst.push_back(bars[--barIndex]);
    }
    while (barIndex > 0 && slotIndex < slots.size() && newestFirst.size() < count) {
        const Bar& bar = bars[barIndex - 1];
        const std::pair<int32_t, int64_t>& slot = slots[slotIndex++];
        newestFirst.push_back(bar.timeStop == slot.second ? bar : makeFiller(bar, slot));
        if (slot.second <= bar.timeStop) --barIndex;
    }
    return std::vector<Bar>(newestFirst.rbegin(), newestFirst.rend());
}

template <typename Bar>
std::vector<Bar> alignBarsToSlots(const std::vector<Bar>& bars, const BarSlots& slots, std::size_t count,
                                  bool includeLatest) {
    return alignBarsToSlots(bars, slots, count, includeLatest,
                            [](const Bar& bar, const std::pair<int32_t, int64_t>& slot) { return slotFiller(bar, slot); });
}

// The bars aligned to the slots that `slotsUpTo(count)` gives (the `count` latest slots, newest
// first), checked as the history queries check them: a negative count throws, no bars give none.
template <typename Bar, typename SlotSource>
std::vector<Bar> fillHistoryBarsToSlots(const std::vector<Bar>& bars, int32_t count, bool includeLatest,
                                        SlotSource slotsUpTo) {
    if (count < 0) throw StrategyException("error count, need positive!!");
    if (bars.empty()) return {};
    return alignBarsToSlots(bars, slotsUpTo(count), static_cast<std::size_t>(count), includeLatest);
}

}  // namespace ryn
