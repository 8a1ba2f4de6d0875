/*
 * Provides the power-of-ten table indexed by precision and the check of descriptor lengths for
 * compressed numbers.
 */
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

bool TteCompressedNumber::isValidLength(uint8_t length)
{
    // Only lengths that lengthFor can produce pass.
    return length == 0 || length == 1 || length == 2 || length == 4 || length == 8;
}

}  // namespace sdkzif
