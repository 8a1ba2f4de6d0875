#pragma once
// Comparisons of prices, quantities and adjustment factors with an absolute tolerance of 1e-6.
#include <cmath>

namespace ryn {

const double kDoubleTolerance = 1e-6;

// True when `lhs` exceeds `rhs` by more than the tolerance (false for a NaN difference).
inline bool isGreater(double lhs, double rhs) { return lhs - rhs > kDoubleTolerance; }

// True when |value| is below the tolerance (false for NaN).
inline bool isZero(double value) { return std::fabs(value) < kDoubleTolerance; }

}  // namespace ryn
