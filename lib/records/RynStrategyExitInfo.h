#pragma once
// The exit notice handed to the strategy's terminate callback (Python class
// "RynStrategyExitInfo"): the exit code and message and the back-test figures.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynStrategyExitInfo {
    int32_t code = 0;
    std::string msg;
    std::string backTestId;
    double annualizedReturn = 0.0;
    double maximumDrawdown = 0.0;
    double sharpeRatio = 0.0;
    int32_t dayCount = 0;
    double volatility = 0.0;
    double strategyReturn = 0.0;
    double urAsset = 0.0;
    int64_t quoteCount = 0;
    int64_t costTime = 0;
    double winRatio = 0.0;
};

}  // namespace ryn
