#pragma once

#include <cstdint>
#include <cstring>

namespace sdkzif
{

// Big-endian loads and stores of the encoding: every number wider than one byte travels
// most significant byte first, whatever the machine's own order.
class TteByteOrder
{
public:
    static uint16_t load16(const unsigned char* bytes)
    {
        return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    }

    static uint32_t load32(const unsigned char* bytes)
    {
        return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
               (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
    }

    static uint64_t load64(const unsigned char* bytes)
    {
        return (static_cast<uint64_t>(load32(bytes)) << 32) | load32(bytes + 4);
    }

    static void store16(unsigned char* bytes, uint16_t value)
    {
        bytes[0] = static_cast<unsigned char>(value >> 8);
        bytes[1] = static_cast<unsigned char>(value);
    }

    static void store32(unsigned char* bytes, uint32_t value)
    {
        bytes[0] = static_cast<unsigned char>(value >> 24);
        bytes[1] = static_cast<unsigned char>(value >> 16);
        bytes[2] = static_cast<unsigned char>(value >> 8);
        bytes[3] = static_cast<unsigned char>(value);
    }

    static void store64(unsigned char* bytes, uint64_t value)
    {
        store32(bytes, static_cast<uint32_t>(value >> 32));
        store32(bytes + 4, static_cast<uint32_t>(value));
    }

    static float floatFromBits(uint32_t bits) { return sameBits<float>(bits); }
    static uint32_t bitsOfFloat(float value) { return sameBits<uint32_t>(value); }
    static uint64_t bitsOfDouble(double value) { return sameBits<uint64_t>(value); }

private:
    // The value of type To with the bytes of `value` (a memcpy: defined for any two types of one
    // size, and compiled to a plain register move).
    template <typename To, typename From>
    static To sameBits(From value)
    {
        static_assert(sizeof(To) == sizeof(From), "the two types must have the same size");
        To result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }
};

}  // namespace sdkzif
