#pragma once
// How a stored field value (a double, NaN where nothing is stored) becomes a Python value. The
// status fields have fixed types: "TRADE_STA" and "ST_STA" are flags, "LIST_STA" an integer;
// every other field is a number, rounded in the nested forms (six decimals for one day, four for
// several days, four for season fields) and unchanged in the column forms.
#include <cstdint>
#include <string>

namespace API2Py {

enum class FieldKind { FLAG, INTEGER, NUMBER };

FieldKind fieldKindOf(const std::string& fieldName);

// v truncated toward zero to 32 bits; NaN and values outside the range give INT32_MIN.
int32_t truncatedToInt32(double value);

// Half away from zero, to the given number of decimals; NaN stays NaN.
double roundedToDecimals(double value, int32_t decimals);

// Flag rules: nested forms (not NaN and not 0), the one-day column form (not NaN and
// |v| >= 1e-6), the several-days column form (the low byte of the truncated value).
bool nestedFlag(double value);
bool oneDayColumnFlag(double value);
bool severalDaysColumnFlag(double value);

// Decimals of the nested forms.
constexpr int32_t ONE_DAY_DECIMALS = 6;
constexpr int32_t SEVERAL_DAYS_DECIMALS = 4;
constexpr int32_t SEASON_DECIMALS = 4;

}  // namespace API2Py
