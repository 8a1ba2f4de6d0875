#include "codec/TteCompressedNumber.h"

namespace sdkzif
{

const int64_t TteCompressedNumber::kPowersOfTen[16] = {
    1LL,
    10LL,
    100LL,
    1000LL,
    10000LL,
    100000LL,
    1000000LL,
    10000000LL,
    100000000LL,
    1000000000LL,
    10000000000LL,
    100000000000LL,
    1000000000000LL,
    10000000000000LL,
    100000000000000LL,
    1000000000000000LL,
};

bool TteCompressedNumber::roundToInteger(double product, bool nonNegative, int64_t& scaled)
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

bool TteCompressedNumber::scaleDouble(double value, uint8_t precision, int64_t& scaled)
{
    const double product = static_cast<double>(kPowersOfTen[precision & 0x0F]) * value;
    return roundToInteger(product, value >= 0, scaled);
}

bool TteCompressedNumber::scaleFloat(float value, uint8_t precision, int64_t& scaled)
{
    const float product = static_cast<float>(kPowersOfTen[precision & 0x0F]) * value;
    return roundToInteger(static_cast<double>(product), value >= 0, scaled);
}

uint8_t TteCompressedNumber::lengthFor(int64_t scaled)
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

bool TteCompressedNumber::isValidLength(uint8_t length)
{
    return length == 0 || length == 1 || length == 2 || length == 4 || length == 8;
}

}  // namespace sdkzif
