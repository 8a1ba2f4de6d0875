#pragma once
// The 64-bit FNV-1a hash: the key of the daily field store's date-symbol cache.
#include <cstdint>
#include <string>

namespace ryn {

class Fnv1a64 {
public:
    static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    static constexpr uint64_t kPrime = 0x100000001b3ULL;

    static uint64_t hash(const std::string& text) {
        uint64_t value = kOffsetBasis;
        for (const char c : text) {
            value ^= static_cast<uint64_t>(static_cast<unsigned char>(c));
            value *= kPrime;
        }
        return value;
    }
};

}  // namespace ryn
