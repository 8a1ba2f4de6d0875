#pragma once
// Narrowing to 32-bit integers with a defined result for every input: a value beyond the range
// is held at the nearest limit, and NaN (which has no nearest limit) gives 0. A plain cast of
// such a value is undefined behaviour.
#include <cmath>
#include <cstdint>
#include <limits>

namespace sdkzif {

inline int32_t clampedToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Truncation toward zero.
inline int32_t truncatedToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace sdkzif
