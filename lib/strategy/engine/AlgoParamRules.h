#pragma once
// What the algorithmic-order parameters allow and mean: the check that fixes them for a run,
// and the bar interval whose bars make a profile slot.
#include <cstddef>
#include <cstdint>

#include "records/AlgoParam.h"
#include "records/algo/BarInterval.h"

namespace ryn {

// The parameters a run works with, from what the strategy asked for. In a back-test the orders
// are on only when asked for and the match interval is minutes of exactly time_span seconds
// (otherwise they are silently off); in a live run they are on when asked for. When on, the slot
// length must be 60, 300, 900 or 1800 seconds, the match interval daily or minutes, and exactly
// one analyzer registered; otherwise StrategyException with the reason. avg_count, time_span and
// end_time are kept as given.
AlgoParam checkedAlgoParam(const AlgoParam& requested, bool backTest, const algo::BarInterval& matchInterval,
                           size_t analyzerCount);

// The bars of one slot: minutes below a day, else days (bar type 2 or 0 and the count).
struct AlgoSlotBars {
    int32_t barType = 0;
    int32_t interval = 0;
};
AlgoSlotBars slotBarsOf(int32_t timeSpanSeconds);

}  // namespace ryn
