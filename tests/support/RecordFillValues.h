#pragma once
// Values with which the generated fillEveryField test helpers fill record fields: each differs
// from the field's default and is exact in its type, so that an encode / decode round trip gives
// back an equal record.
#include <cstdint>
#include <string>
#include <vector>

namespace ryn {
namespace test {

// `candidate`, or the next value when the candidate happens to equal the default.
template <typename Value>
Value otherThan(Value defaultValue, Value candidate) {
    return candidate == defaultValue ? static_cast<Value>(candidate + 1) : candidate;
}

// A text naming the field and the seed, with a multi-byte UTF-8 character and a slash.
inline std::string textFor(const char* fieldName, int32_t seed) {
    return std::string(fieldName) + "/\xE5\x80\xBC-" + std::to_string(seed);
}

// Bytes that include a zero and a byte above 127.
inline std::vector<char> bytesFor(int32_t seed) {
    return {'\0', static_cast<char>(0xFF), static_cast<char>(seed & 0x7F), 'x'};
}

}  // namespace test
}  // namespace ryn
