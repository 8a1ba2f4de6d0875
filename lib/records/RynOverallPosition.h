#pragma once
// The overall position of a symbol (Python class "OverallPosition"); mirrors
// algo::OverallPosition.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynOverallPosition {
    std::string accountId;
    std::string symbol;
    double buyPrice = 0.0;
    double sellPrice = 0.0;
    double buyQty = 0.0;
    double sellQty = 0.0;
    double lastUrPnL = 0.0;
    double longAvailableQty = 0.0;
    double shortAvailableQty = 0.0;
    double longQty = 0.0;
    double shortQty = 0.0;
    double longPrice = 0.0;
    double shortPrice = 0.0;
    double longLastUrPnL = 0.0;
    double shortLastUrPnL = 0.0;
    double longMargin = 0.0;
    double shortMargin = 0.0;
    double longMarketValue = 0.0;
    double shortMarketValue = 0.0;
};

}  // namespace ryn
