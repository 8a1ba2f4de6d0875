#pragma once
// Stateless text and number helpers: number and container texts, the float comparison that the
// record writers use to leave out default-valued fields, upper-casing, replacing, splitting, and
// tolerant number parsers (read as far as the text allows, saturating at the type's limits).
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace sdkzif {

class TC_Util {
public:
    static std::string toString(int32_t value);
    static std::string toString(uint32_t value);
    static std::string toString(int64_t value);
    static std::string toString(uint64_t value);
    // printf "%f" with trailing zeros (and a bare trailing '.') trimmed: 3.0 -> "3", 2.5 -> "2.5".
    static std::string toString(double value);
    static std::string toString(bool value);
    // Each element followed by one blank.
    static std::string toString(const std::vector<int32_t>& values);
    static std::string toString(const std::vector<std::string>& values);
    // Each element's stream text followed by one blank (records print their JSON text).
    template <typename T>
    static std::string toString(const std::vector<T>& values);
    // " [key]=[value] " for every pair in key order.
    static std::string toString(const std::map<std::string, std::string>& values);
    // " [key]=[value] " for every pair in the map's iteration order.
    static std::string toString(const std::unordered_map<std::string, int64_t>& values);

    // The elements' texts with `separator` between neighbours; strings as they are, ints as "%d".
    template <typename Iterator>
    static std::string join(Iterator first, Iterator last, const std::string& separator);

    // True when the absolute difference is below 1e-6 (computed in the arguments' precision).
    static bool equal(float lhs, float rhs);
    static bool equal(double lhs, double rhs);

    static std::string upper(const std::string& text);

    // Every occurrence of `pattern` replaced; replaced text is not scanned again. An empty
    // pattern leaves the text unchanged.
    static std::string replace(const std::string& text, const std::string& pattern,
                               const std::string& replacement);

    // Fields ended by any character of `separators`; empty fields only with `keepEmpty`.
    static std::vector<std::string> split(const std::string& text, const std::string& separators,
                                          bool keepEmpty);
    // split, then each field read by the toInt rule (an empty kept field reads 0).
    static std::vector<int32_t> splitInts(const std::string& text, const std::string& separators,
                                          bool keepEmpty);

    // Decimal (leading blanks and a sign allowed, digits read as far as they go), or hexadecimal
    // when the text starts with "0x"; out-of-range values saturate at the type's limits; a text
    // with no number reads 0. A minus sign before an unsigned number wraps modulo 2^32.
    static int32_t toInt(const std::string& text);
    static uint32_t toUInt(const std::string& text);
    static int64_t toInt64(const std::string& text);

private:
    static std::string elementText(const std::string& element) { return element; }
    static std::string elementText(int32_t element) { return toString(element); }
};

template <typename T>
std::string TC_Util::toString(const std::vector<T>& values) {
    std::ostringstream out;
    for (const T& value : values) out << value << " ";
    return out.str();
}

template <typename Iterator>
std::string TC_Util::join(Iterator first, Iterator last, const std::string& separator) {
    std::string joined;
    for (Iterator it = first; it != last; ++it) {
        if (it != first) joined += separator;
        joined += elementText(*it);
    }
    return joined;
}

}  // namespace sdkzif
