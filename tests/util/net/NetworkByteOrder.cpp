// A double read in network byte order: golden bytes to the host's value, bit for bit.
#include "util/net/NetworkByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kolvex3test::NetworkByteOrder {

// The eight bytes as they arrive, taken into a double unconverted (as a reader copies them).
double arrived(const unsigned char (&bytes)[8]) {
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(NetworkByteOrder, NtohDoubleGivesTheValueOfEightBytesInNetworkOrder) {
    const struct {
        unsigned char bytes[8];
        uint64_t hostBits;
        const char* what;
    } cases[] = {
        {{0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, 0x3FF8000000000000ULL, "1.5"},
        {{0xC0, 0x5E, 0xDC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCD}, 0xC05EDCCCCCCCCCCDULL, "-123.45"},
        {{0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, 0x400921FB54442D18ULL, "pi"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, "0"},
        {{0x7F, 0xF0, 0, 0, 0, 0, 0, 0}, 0x7FF0000000000000ULL, "infinity"},
        {{0x7F, 0xF8, 0, 0, 0, 0, 0, 0x01}, 0x7FF8000000000001ULL, "a NaN keeps its payload"},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, 0x0102030405060708ULL, "every byte in its place"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bitsOf(sdkzif::ntohDouble(arrived(c.bytes))), c.hostBits) << c.what;
    }
    EXPECT_EQ(sdkzif::ntohDouble(arrived(cases[0].bytes)), 1.5);
    EXPECT_EQ(sdkzif::ntohDouble(arrived(cases[1].bytes)), -123.45);
}

}  // namespace kolvex3test::NetworkByteOrder
