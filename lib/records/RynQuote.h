#pragma once
// The quote as the strategy's Python code sees it (Python class "Quote"); mirrors algo::Quote.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>
#include <vector>

#include "records/RynQtyPrice.h"

namespace ryn {

struct RynQuote {
    std::string symbol;
    double bid = 0.0;
    double ask = 0.0;
    double bidVol = 0.0;
    double askVol = 0.0;
    double last = 0.0;
    double lastVolume = 0.0;
    double lastTurnover = 0.0;
    double totalVolume = 0.0;
    double totalTurnover = 0.0;
    double high = 0.0;
    double low = 0.0;
    double open = 0.0;
    double close = 0.0;
    int32_t tradeDate = 0;
    int64_t timeExch = 0;
    double ceil = 0.0;
    double floor = 0.0;
    double position = 0.0;
    std::vector<RynQtyPrice> bids;
    std::vector<RynQtyPrice> asks;
    double preClose = 0.0;
    double preSettle = 0.0;
    std::string timeStr;
};

}  // namespace ryn
