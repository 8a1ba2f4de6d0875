/*
 * Applies the value rules: a field's kind is chosen by its exact name, doubles are truncated or
 * rounded, and the three flag tests differ in how they treat NaN, tiny and fractional values.
 */
#include "wrapper_python/FieldValueRules.h"

#include <cmath>
#include <limits>

namespace API2Py {

FieldKind fieldKindOf(const std::string& fieldName) {
    if (fieldName == "TRADE_STA" || fieldName == "ST_STA") {
        return FieldKind::FLAG;
    }
    return fieldName == "LIST_STA" ? FieldKind::INTEGER : FieldKind::NUMBER;
}

int32_t truncatedToInt32(double value) {
    // Truncating before the range check lets 2147483647.9 pass as 2147483647 instead of being
    // refused.
    const double truncated = std::trunc(value);
    if (std::isnan(truncated) || truncated < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(truncated);
}

double roundedToDecimals(double value, int32_t decimals) {
    if (!std::isfinite(value)) {
        return value;
    }
    // With 4 decimals, 1.23456 gives round(12345.6) = 12346, then 1.2346.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

bool nestedFlag(double value) { return !std::isnan(value) && value != 0.0; }

bool oneDayColumnFlag(double value) { return !std::isnan(value) && std::fabs(value) >= 1e-6; }

bool severalDaysColumnFlag(double value) {
    if (std::isnan(value)) {
        return false;
    }
    // 256.0 truncates to 256, low byte 0, so false; -1 gives 0xFFFFFFFF, low byte 0xFF, so true;
    // out-of-range values become INT32_MIN, whose low byte is 0.
    return (static_cast<uint32_t>(truncatedToInt32(value)) & 0xFFu) != 0;
}

}  // namespace API2Py
