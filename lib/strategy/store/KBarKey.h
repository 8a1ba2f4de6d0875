#pragma once
// How the K-bar store names a bar series: its span in seconds and its key text.
#include <cstdint>
#include <string>

#include "common/TimeUnits.h"

namespace ryn {

class KBarSpan {
public:
    // Bar types of a bar request (the values of the bar-type enumeration).
    static constexpr int32_t kDailyBarType = 0;
    static constexpr int32_t kMinuteBarType = 2;
    static constexpr int32_t kTickBarType = 4;
    // The binType of a bar list whose blobs are LZ4-compressed bar groups.
    static constexpr int32_t kBinGroupCompress = 3;

    // interval * 60 for minute bars, 0 for ticks, interval * 86400 for every other bar type.
    // The bar type itself is not kept: minute and daily series of equal span share a key.
    static int64_t seconds(int32_t barType, int32_t interval) {
        if (barType == kMinuteBarType) return static_cast<int64_t>(interval) * kSecondsPerMinute;
        if (barType == kTickBarType) return 0;
        return static_cast<int64_t>(interval) * kSecondsPerDay;
    }
};

// The key of a bar series: symbol, "_", span in seconds.
inline std::string getKBarKey(const std::string& symbol, int64_t spanSeconds) {
    return symbol + "_" + std::to_string(spanSeconds);
}

}  // namespace ryn
