#pragma once
// One algorithmic (VWAP) order: the position one side of a symbol must reach over the trading
// day, and what the last check of it found and sent. The engine keeps one per symbol; a new
// order for the symbol replaces it whole.
#include <cstdint>
#include <string>

namespace ryn {

struct AlgoOrder {
    std::string symbol;
    int64_t beginTime = 0;  // engine clock (ms) when the order was set
    double targetQty = 0;   // the position to reach
    int32_t side = 0;       // RynPositionSide: which position is compared and targeted
    double diffQty = 0;     // targetQty minus the position, as of the last check
    int64_t lastOrderTime = 0;  // engine clock (ms) of the last slice; 0 after a check that sent none
    double lastOrderQty = 0;    // quantity the last slice added
    double lastPosQty = 0;      // position when the last slice was sent
};

}  // namespace ryn
