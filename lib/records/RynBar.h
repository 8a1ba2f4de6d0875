#pragma once
// The bar as the strategy's Python code sees it (Python class "KBar"); mirrors algo::KBar.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynBar {
    std::string symbol;
    int32_t tradeDate = 0;
    int64_t timeStop = 0;
    int64_t timeSpan = 0;
    double high = 0.0;
    double low = 0.0;
    double open = 0.0;
    double close = 0.0;
    double volume = 0.0;
    double turnover = 0.0;
    double totalVolume = 0.0;
    double totalTurnover = 0.0;
    double preClose = 0.0;
    double position = 0.0;
    double settle = 0.0;
    double preSettle = 0.0;
    bool isSuspended = false;
    std::string timeStr;
};

}  // namespace ryn
