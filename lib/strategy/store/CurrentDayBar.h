#pragma once
// The bars of the current trade day of one bar key, kept in memory from live bar updates.
#include <cstdint>

#include "records/algo/KBarGroup.h"

namespace ryn {

struct CurrentDayBar {
    int32_t tradeDate = 0;
    // Symbol and span of the first bar merged under the key, and the day's bars, oldest first.
    algo::KBarGroup group;
    // The flag of the last bar merged: false while the newest bar is a provisional one of a
    // timed notice, which the next later bar replaces.
    bool isFinal = false;
};

}  // namespace ryn
