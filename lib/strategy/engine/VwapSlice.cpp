#include "strategy/engine/VwapSlice.h"

#include <cmath>
#include <limits>

#include "common/MarketCode.h"
#include "common/StrategyException.h"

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
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

double sliceQty(const std::string& tradeMarket, double diffQty, double rate) {
    if (tradeMarket == MARKET_CODE_CS) return STOCK_LOT * roundedToInt32(diffQty / STOCK_LOT * rate);
    if (tradeMarket == MARKET_CODE_CF) return roundedToInt32(rate * diffQty);
    throw StrategyException("The algr order unsupport market!");
}

}  // namespace ryn
