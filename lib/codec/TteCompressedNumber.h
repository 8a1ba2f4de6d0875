#pragma once

#include <cstdint>

namespace sdkzif
{

// Arithmetic of the compressed number (type 14): a signed integer of 0, 1, 2, 4 or 8 bytes that,
// divided by 10 to the power of a precision 0..15, gives the value.
class TteCompressedNumber
{
public:
    // 10^0 .. 10^15, indexed by precision; each operation converts the entry to its own type.
    static const int64_t kPowersOfTen[16];

    // value × 10^precision rounded half away from zero. False when the result is not a finite
    // number within int64 (such values have no compressed form and are written plainly).
    static bool scaleDouble(double value, uint8_t precision, int64_t& scaled);

    // As scaleDouble, but the product is formed in float arithmetic before rounding.
    static bool scaleFloat(float value, uint8_t precision, int64_t& scaled);

    // Smallest byte count (0, 1, 2, 4 or 8) that holds the scaled integer.
    static uint8_t lengthFor(int64_t scaled);

    // True for the lengths a descriptor may carry.
    static bool isValidLength(uint8_t length);

private:
    static bool roundToInteger(double product, bool nonNegative, int64_t& scaled);
};

}  // namespace sdkzif
