/*
 * Computes MD5 digests and renders bytes as lowercase hex. md5Digest feeds the whole input through
 * one Md5State, whose add buffers bytes into 64-byte blocks and runs transform on each full one,
 * and whose finish appends padding and the bit length, then reads out the four state words. md5Hex
 * chains md5Digest into bytesToHex with no separator, giving 32 hex characters. A state serves one
 * digest: finish leaves it padded and nothing resets it.
 */
#include "util/Md5.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace sdkzif {

namespace {

// Per-step left-rotation amounts and sine-derived constants of RFC 1321.
constexpr uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// Every amount in kShift lies between 4 and 23, so neither shift here reaches 32.
uint32_t rotateLeft(uint32_t value, uint32_t bits) {
    return (value << bits) | (value >> (32 - bits));
}

// Assembles a word low byte first, the same on any host byte order.
uint32_t littleEndianWord(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The running state of one digest: four state words, the byte count, a partial block.
class Md5State {
public:
    // byteCount_ counts every byte added; finish reads it before adding padding, so only the
    // message's bytes enter the length.
    void add(const unsigned char* data, size_t length) {
        byteCount_ += length;
        size_t used = buffered_;
        // A partial block from an earlier call is filled first; if the new bytes still do not
        // complete it, they wait there.
        if (used > 0) {
            const size_t take = std::min(length, size_t{64} - used);
            std::memcpy(block_.data() + used, data, take);
            buffered_ += take;
            data += take;
            length -= take;
            if (buffered_ < 64) return;
            transform(block_.data());
            buffered_ = 0;
        }
        // Whole blocks are transformed straight from the caller's data; the remainder, under 64
        // bytes, is kept for the next call.
        for (; length >= 64; data += 64, length -= 64) transform(data);
        std::memcpy(block_.data(), data, length);
        buffered_ = length;
    }

    std::vector<unsigned char> finish() {
        const uint64_t bitCount = byteCount_ * 8;
        // 0x80 followed by 63 zero bytes.
        static const unsigned char kPadding[64] = {0x80};
        // Pads until exactly 56 bytes sit in the block, leaving 8 for the length: with 10
        // buffered, 46 are added; with 60, 60 are added, completing one block and leaving 56. The
        // count is always 1 to 64, within kPadding.
        add(kPadding, buffered_ < 56 ? 56 - buffered_ : 120 - buffered_);
        unsigned char lengthBytes[8];
        // The bit count goes in low byte first; adding these 8 bytes completes the final block.
        for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<unsigned char>(bitCount >> (8 * i));
        add(lengthBytes, 8);
        std::vector<unsigned char> digest;
        // Each state word gives four bytes, low byte first, for a 16-byte digest.
        for (uint32_t word : state_) {
            for (int i = 0; i < 4; ++i) digest.push_back(static_cast<unsigned char>(word >> (8 * i)));
        }
        return digest;
    }

private:
    void transform(const unsigned char* block) {
        uint32_t words[16];
        for (int i = 0; i < 16; ++i) words[i] = littleEndianWord(block + 4 * i);
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        // Four rounds of 16 steps, each round with its own mixing function and order of message
        // words.
        for (uint32_t step = 0; step < 64; ++step) {
            uint32_t mixed;
            uint32_t wordIndex;
            if (step < 16) {
                mixed = (b & c) | (~b & d);
                wordIndex = step;
            } else if (step < 32) {
                mixed = (d & b) | (~d & c);
                wordIndex = (5 * step + 1) % 16;
            } else if (step < 48) {
                mixed = b ^ c ^ d;
                wordIndex = (3 * step + 5) % 16;
            } else {
                mixed = c ^ (b | ~d);
                wordIndex = (7 * step) % 16;
            }
            const uint32_t rotated = rotateLeft(a + mixed + kSine[step] + words[wordIndex], kShift[step]);
            // The registers rotate each step: a takes d, d takes c, c takes b, and b gains the
            // rotated sum.
            a = d;
            d = c;
            c = b;
            b += rotated;
        }
        // The block's result is added to the state rather than replacing it, which chains the
        // blocks.
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    std::array<uint32_t, 4> state_{{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}};
    uint64_t byteCount_ = 0;
    std::array<unsigned char, 64> block_{};
    size_t buffered_ = 0;
};

}  // namespace

std::vector<unsigned char> md5Digest(const void* data, size_t length) {
    Md5State state;
    // An empty input skips add, so data may then be null; finish alone gives the empty input's
    // digest.
    if (length > 0) state.add(static_cast<const unsigned char*>(data), length);
    return state.finish();
}

std::string bytesToHex(const unsigned char* data, size_t count, const std::string& separator) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    // A null pointer gives an empty text whatever the count.
    if (data == nullptr) return text;
    text.reserve(count * (2 + separator.size()));
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0f];
        // The separator follows every byte, the last included: {0xab, 0x01} with ":" gives
        // "ab:01:".
        text += separator;
    }
    return text;
}

std::string md5Hex(const void* data, size_t length) {
    const std::vector<unsigned char> digest = md5Digest(data, length);
    return bytesToHex(digest.data(), digest.size(), "");
}

// Hashes all of the string's bytes, embedded NULs included, since it passes data and size.
std::string md5Hex(const std::string& text) { return md5Hex(text.data(), text.size()); }

}  // namespace sdkzif
