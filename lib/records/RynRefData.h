#pragma once
// The reference data of one symbol (Python class "RefData"); mirrors algo::RefData.
// valuePerUnit is a 32-bit integer here. productName is filled from algo::RefData's own.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynRefData {
    std::string symbol;
    std::string exchange;
    std::string marketName;
    std::string currency;
    double lotSize = 0.0;
    std::string name;
    int32_t tplus = 0;
    int32_t valuePerUnit = 0;
    double marginRate = 0.0;
    bool shortSellable = false;
    double priceTick = 0.0;
    std::string exchSymbol;
    bool isStandard = false;
    std::string tradeMarket;
    int32_t listDate = 0;
    int32_t lastTradeDate = 0;
    std::string productName;
};

}  // namespace ryn
