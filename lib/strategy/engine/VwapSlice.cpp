/*
 * Slices VWAP orders: remainingSlotsAfter sums the average volumes of the profile's slots after a
 * moment and keeps the earliest, and sliceQty scales the remaining difference by a rate, rounded
 * to the market's unit.
 */
#include "strategy/engine/VwapSlice.h"

#include <cmath>

#include "common/MarketCode.h"
#include "common/StrategyException.h"
#include "util/Int32Narrowing.h"

namespace ryn {

namespace {

constexpr double STOCK_LOT = 100;

}  // namespace

RemainingSlots remainingSlotsAfter(const VolumeProfile& profile, int64_t nowMs) {
    RemainingSlots remaining;
    for (auto slot = profile.upper_bound(nowMs); slot != profile.end(); ++slot) {
        if (!remaining.any) remaining.firstVolume = slot->second.volume;
        remaining.any = true;
        remaining.totalVolume += slot->second.volume;
    }
    return remaining;
}

int32_t roundedToInt32(double value) {
    return sdkzif::truncatedToInt32(std::round(value));
}

double sliceQty(const std::string& tradeMarket, double diffQty, double rate) {
    // Example: diffQty 1250 at rate 0.3 is 12.5 lots, rounded away from zero to 13, so 1300.
    if (tradeMarket == MARKET_CODE_CS) return STOCK_LOT * roundedToInt32(diffQty / STOCK_LOT * rate);
    if (tradeMarket == MARKET_CODE_CF) return roundedToInt32(rate * diffQty);
    throw StrategyException("The algr order unsupport market!");
}

}  // namespace ryn
