#pragma once
// The summary figures of a back test (Python class "RynBackTestResult"). winRatio has no
// Python property.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynBackTestResult {
    std::string backTestId;
    double annualizedReturn = 0.0;
    double maximumDrawdown = 0.0;
    double sharpeRatio = 0.0;
    double standardAnnualizedReturn = 0.0;
    int32_t dayCount = 0;
    double volatility = 0.0;
    double strategyReturn = 0.0;
    double urAsset = 0.0;
    int64_t quoteCount = 0;
    int64_t costTime = 0;
    double winRatio = 0.0;
};

}  // namespace ryn
