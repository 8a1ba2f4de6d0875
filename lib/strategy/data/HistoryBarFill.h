#pragma once
// Turns cached bars into a gap-free series aligned to the bar slots of a symbol's trading time:
// each slot without a bar gets a flat, suspended copy of the bar next to it. The bar-host
// client's range query and the data manager's history bars use it.
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "records/algo/KBar.h"

namespace ryn {

// Bar slots (trade date, bar stop time in ms), newest first.
using BarSlots = std::deque<std::pair<int32_t, int64_t>>;

// The filler of a slot: the bar flat at its close, no volume, marked suspended, at the slot.
inline algo::KBar slotFiller(const algo::KBar& bar, const std::pair<int32_t, int64_t>& slot) {
    algo::KBar filler = bar;
    filler.tradeDate = slot.first;
    filler.timeStop = slot.second;
    filler.open = filler.high = filler.low = bar.close;
    filler.volume = filler.turnover = filler.totalVolume = filler.totalTurnover = 0;
    filler.isSuspended = 1;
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

inline std::vector<algo::KBar> alignBarsToSlots(const std::vector<algo::KBar>& bars, const BarSlots& slots,
                                                std::size_t count, bool includeLatest) {
    return alignBarsToSlots(bars, slots, count, includeLatest, slotFiller);
}

}  // namespace ryn
