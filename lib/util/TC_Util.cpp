/*
 * String conversions for logs and configuration: numbers to text, text to integers with the range
 * behaviour of strtoll and strtoul, joining of containers, splitting and replacing. Integer
 * parsing uses base 16 only when the text starts with "0x", and otherwise base 10.
 */
#include "util/TC_Util.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace sdkzif {

namespace {

// Only a lowercase prefix at the very start counts; in " 0x1F" or "-0x1F" base 10 applies and
// reads only the "0".
bool startsWithHexPrefix(const std::string& text) { return text.compare(0, 2, "0x") == 0; }

// strtoll's reading of the text (decimal, or hexadecimal after "0x"), saturating at int64.
int64_t readSigned64(const std::string& text) {
    // strtoll saturates at the int64 limits when the value is out of range, and gives 0 when no
    // digits lead the text.
    return std::strtoll(text.c_str(), nullptr, startsWithHexPrefix(text) ? 16 : 10);
}

// The 32-bit strtoul reading: blanks, an optional sign, digits; a magnitude beyond 32 bits
// saturates, a minus sign wraps the magnitude modulo 2^32.
uint32_t readUnsigned32(const std::string& text) {
    const int base = startsWithHexPrefix(text) ? 16 : 10;
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Requires a digit or letter right after the sign, so text like "- 5" or "+-5" gives 0 instead
    // of letting strtoull skip blanks or take a second sign.
    if (pos >= text.size() || !std::isalnum(static_cast<unsigned char>(text[pos]))) return 0;
    const uint64_t magnitude = std::strtoull(text.c_str() + pos, nullptr, base);
    // Example: "5000000000" gives 4294967295.
    if (magnitude > std::numeric_limits<uint32_t>::max()) {
        return std::numeric_limits<uint32_t>::max();
    }
    const uint32_t value = static_cast<uint32_t>(magnitude);
    // Example: "-1" gives 0 - 1 wrapped, which is 4294967295.
    return negative ? static_cast<uint32_t>(0u - value) : value;
}

template <typename Int>
Int saturate(int64_t value) {
    // Example: toInt of "3000000000" gives 2147483647.
    if (value > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
    if (value < std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

// Drops trailing '0's of a "%f" text, and the '.' when it becomes last.
std::string trimTrailingZeros(std::string text) {
    // "%f" always prints six decimals, so "1.500000" becomes "1.5" and "2.000000" becomes "2";
    // "inf" and "nan" stay as they are.
    if (text.size() < 2 || text.back() != '0') return text;
    while (text.size() > 1 && text.back() == '0') {
        text.pop_back();
        if (text.back() == '.') {
            text.pop_back();
            break;
        }
    }
    return text;
}

}  // namespace

std::string TC_Util::toString(int32_t value) { return std::to_string(value); }
std::string TC_Util::toString(uint32_t value) { return std::to_string(value); }
std::string TC_Util::toString(int64_t value) { return std::to_string(value); }
std::string TC_Util::toString(uint64_t value) { return std::to_string(value); }

std::string TC_Util::toString(double value) {
    // Called with a null buffer, snprintf only measures; "%f" of a large value such as 1e300 is
    // over 300 characters, so no fixed buffer is used.
    const int length = std::snprintf(nullptr, 0, "%f", value);
    if (length <= 0) return std::string();
    // One extra byte for the terminator that snprintf writes; the resize below drops it.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%f", value);
    text.resize(static_cast<size_t>(length));
    return trimTrailingZeros(std::move(text));
}

std::string TC_Util::toString(bool value) { return value ? "1" : "0"; }

std::string TC_Util::toString(const std::vector<int32_t>& values) {
    std::string text;
    // Every value is followed by a space, the last one included: {1, 2} gives "1 2 ".
    for (int32_t value : values) text += toString(value) + " ";
    return text;
}

std::string TC_Util::toString(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += value + " ";
    return text;
}

std::string TC_Util::toString(const std::map<std::string, std::string>& values) {
    std::string text;
    // std::map iterates in key order; the unordered_map version below joins in unspecified order.
    for (const auto& pair : values) text += " [" + pair.first + "]=[" + pair.second + "] ";
    return text;
}

std::string TC_Util::toString(const std::unordered_map<std::string, int64_t>& values) {
    std::string text;
    for (const auto& pair : values) {
        text += " [" + pair.first + "]=[" + toString(pair.second) + "] ";
    }
    return text;
}

// Absolute difference, not relative to the values' size.
bool TC_Util::equal(float lhs, float rhs) { return std::fabs(lhs - rhs) < 1e-6f; }

bool TC_Util::equal(double lhs, double rhs) { return std::fabs(lhs - rhs) < 1e-6; }

std::string TC_Util::upper(const std::string& text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string TC_Util::replace(const std::string& text, const std::string& pattern,
                             const std::string& replacement) {
    // An empty pattern would match at every position and never advance.
    if (pattern.empty()) return text;
    std::string result(text);
    size_t pos = result.find(pattern);
    while (pos != std::string::npos) {
        result.replace(pos, pattern.size(), replacement);
        // The search resumes after the inserted text, so a replacement containing the pattern is
        // not replaced again: "a" to "aa" on "aa" gives "aaaa".
        pos = result.find(pattern, pos + replacement.size());
    }
    return result;
}

std::vector<std::string> TC_Util::split(const std::string& text, const std::string& separators,
                                        bool keepEmpty) {
    // Each character of separators splits on its own. With keepEmpty, "a,,b" gives "a", "", "b"
    // and "a," gives "a", ""; without it, empty fields are dropped.
    std::vector<std::string> fields;
    size_t pos = 0;
    while (true) {
        // With no separators, the whole text is one field.
        const size_t end = separators.empty() ? std::string::npos
                                              : text.find_first_of(separators, pos);
        const bool last = end == std::string::npos;
        std::string field = pos >= text.size() ? std::string()
                                               : text.substr(pos, last ? std::string::npos
                                                                       : end - pos);
        if (keepEmpty || !field.empty()) fields.push_back(std::move(field));
        if (last) return fields;
        pos = end + 1;
    }
}

std::vector<int32_t> TC_Util::splitInts(const std::string& text, const std::string& separators,
                                        bool keepEmpty) {
    std::vector<int32_t> values;
    for (const std::string& field : split(text, separators, keepEmpty)) {
        // Empty fields kept by keepEmpty become 0.
        values.push_back(toInt(field));
    }
    return values;
}

int32_t TC_Util::toInt(const std::string& text) {
    // Example: "0x10" gives 16, "12abc" gives 12.
    return text.empty() ? 0 : saturate<int32_t>(readSigned64(text));
}

uint32_t TC_Util::toUInt(const std::string& text) {
    return text.empty() ? 0 : readUnsigned32(text);
}

int64_t TC_Util::toInt64(const std::string& text) {
    return text.empty() ? 0 : readSigned64(text);
}

}  // namespace sdkzif
