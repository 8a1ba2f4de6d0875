#pragma once
// The slicing rule of a VWAP order: the next slot's share of the volume still to come, and the
// quantity that share of the remaining difference makes in the symbol's market.
#include <cstdint>
#include <string>

#include "strategy/engine/TimeVolume.h"

namespace ryn {

// The slots strictly after `nowMs`: the volume of the earliest and the sum of all.
struct RemainingSlots {
    bool any = false;
    double firstVolume = 0;
    double totalVolume = 0;
};
RemainingSlots remainingSlotsAfter(const VolumeProfile& profile, int64_t nowMs);

// round(value), halves away from zero, as a 32-bit integer. A value beyond the range takes the
// nearest limit and NaN gives 0, so a slice never turns into an order of the opposite sign.
int32_t roundedToInt32(double value);

// The slice of `diffQty` at `rate`: whole lots of 100 on "CS" (stocks), whole contracts on "CF"
// (futures); any other market throws "The algr order unsupport market!".
double sliceQty(const std::string& tradeMarket, double diffQty, double rate);

}  // namespace ryn
