#pragma once
// An order update (Python class "OrderUpdate"); built from algo::OrderUpdate, its order and
// that order's core. created, modified and subStrategyName have no Python property.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

#include "records/TradingEnums.h"

namespace ryn {

struct RynOrderUpdate {
    std::string symbol;
    RynOrderSide side = OS_NONE;
    RynPositionSide positionSide = PS_UNKNOWN;
    RynPositionEffect positionEffect = PE_NONE;
    double qty = 0.0;
    double price = 0.0;
    std::string userId;
    std::string accountId;
    int64_t created = 0;
    std::string id;
    int32_t tradeDate = 0;
    std::string strategyId;
    std::string portfolioId;
    double commission = 0.0;
    std::string tradeAccount;
    std::string externalOrderId;
    RynOrderType orderType = OT_NONE;
    RynOrdStatus ordStatus = ORD_NONE;
    double cumQty = 0.0;
    double avgPx = 0.0;
    RynTimeInForce tif = TIF_NONE;
    int64_t modified = 0;
    RynExecType execType = EXEC_NONE;
    std::string subStrategyName;
};

}  // namespace ryn
