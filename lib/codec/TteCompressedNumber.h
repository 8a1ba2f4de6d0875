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
    static bool scaleDouble(double value, uint8_t precision, int64_t& scaled)
    {
        const double product = static_cast<double>(kPowersOfTen[precision & 0x0F]) * value;
        return roundToInteger(product, value >= 0, scaled);
    }

    // As scaleDouble, but the product is formed in float arithmetic before rounding.
    static bool scaleFloat(float value, uint8_t precision, int64_t& scaled)
    {
        const float product = static_cast<float>(kPowersOfTen[precision & 0x0F]) * value;
        return roundToInteger(static_cast<double>(product), value >= 0, scaled);
    }

    // Smallest byte count (0, 1, 2, 4 or 8) that holds the scaled integer.
    static uint8_t lengthFor(int64_t scaled)
    {
        if (scaled == 0)
        {
            return 0;
        }
        if (scaled >= INT8_MIN && scaled <= INT8_MAX)
        {
            return 1;
        }
        if (scaled >= INT16_MIN && scaled <= INT16_MAX)
        {
            return 2;
        }
        if (scaled >= INT32_MIN && scaled <= INT32_MAX)
        {
            return 4;
        }
        return 8;
    }

    // True for the lengths a descriptor may carry.
    static bool isValidLength(uint8_t length);

private:
    static bool roundToInteger(double product, bool nonNegative, int64_t& scaled)
    {
        const double rounded = nonNegative ? product + 0.5 : product - 0.5;
        // Every double in [-2^63, 2^63) truncates into int64; NaN and infinities fail both tests.
        if (!(rounded >= -0x1p63 && rounded < 0x1p63))
        {
            return false;
        }
        scaled = static_cast<int64_t>(rounded);
        return true;
    }
};

}  // namespace sdkzif
