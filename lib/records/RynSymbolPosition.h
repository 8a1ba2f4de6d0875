#pragma once
// The position of one symbol on one side (Python class "SymbolPosition"); mirrors
// algo::SymbolPosition.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

#include "records/TradingEnums.h"

namespace ryn {

struct RynSymbolPosition {
    RynPositionSide positionSide = PS_UNKNOWN;
    std::string symbol;
    double posQty = 0.0;
    double posDailyQty = 0.0;
    double posPrice = 0.0;
    double posHigh = 0.0;
    double posLow = 0.0;
    int64_t posTime = 0;
    double posUrPnL = 0.0;
    double availableQty = 0.0;
    double dailyUrPnL = 0.0;
    int32_t posTradeDate = 0;
    double posMargin = 0.0;
    double posMarketValue = 0.0;
    double posDailyOverallPnL = 0.0;
};

}  // namespace ryn
