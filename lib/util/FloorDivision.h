#pragma once
// Integer division rounded toward negative infinity, and the remainder that goes with it (never
// negative for a positive divisor): a moment before 1970 still splits into the whole second or day
// it lies in and a rest within it, where the built-in operators would round toward zero.
#include <cstdint>

namespace sdkzif {

inline int64_t floorDiv(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

inline int64_t floorMod(int64_t value, int64_t divisor) { return value - floorDiv(value, divisor) * divisor; }

}  // namespace sdkzif
