#pragma once
// The bar host sends timed notices of the day's bars (timing bars) only for spans of five minutes
// and longer.
#include <cstdint>

namespace ryn {

inline bool isTimingBarSpan(int64_t spanSeconds) {
    constexpr int64_t kTimingBarMinSpanSeconds = 300;
    return spanSeconds >= kTimingBarMinSpanSeconds;
}

}  // namespace ryn
