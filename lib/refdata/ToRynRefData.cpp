#include "refdata/ToRynRefData.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ryn {

namespace {

// Truncation toward zero without the undefined behaviour of casting NaN or out-of-range values.
int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(truncated);
}

}  // namespace

RynRefData toRynRefData(const algo::RefData& refData) {
    RynRefData value;
    value.symbol = refData.symbol;
    value.exchange = refData.exchange;
    value.marketName = refData.marketName;
    value.currency = refData.currency;
    value.lotSize = refData.lotSize;
    value.name = refData.name;
    value.tplus = refData.tplus;
    value.valuePerUnit = truncateToInt32(refData.valuePerUnit);
    value.marginRate = refData.marginRate;
    value.shortSellable = refData.shortSellable;
    value.priceTick = refData.priceTick;
    value.exchSymbol = refData.exchSymbol;
    value.isStandard = refData.isStandard;
    value.tradeMarket = refData.tradeMarket;
    value.listDate = refData.listDate;
    value.lastTradeDate = refData.lastTradeDate;
    value.productName = refData.productName;
    return value;
}

}  // namespace ryn
