#pragma once
// The strategy's profit and loss (Python class "StrategyPnL"), from the fields of the same
// names in algo::StrategyDynamicRun.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynStrategyPnL {
    std::string id;
    double overallPnL = 0.0;
    double urPnL = 0.0;
    double dailyPnL = 0.0;
    double totalCommission = 0.0;
};

}  // namespace ryn
