/*
 * Turns a JSON value tree into one line of text, and hands parsing to JsonTextReader.
 * serializeValue picks a helper by the value's type. The object and array helpers call
 * serializeValue again for each member, so writing recurses as deep as the tree goes. Every piece
 * is appended to one shared output string instead of being returned. Numbers marked whole are
 * written as saturated integers, and all other numbers as the double's text.
 */
#include "util/TC_Json.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "util/JsonTextReader.h"
#include "util/JsonValueArray.h"
#include "util/JsonValueBoolean.h"
#include "util/JsonValueNum.h"
#include "util/JsonValueObj.h"
#include "util/JsonValueString.h"
#include "util/TC_Util.h"

namespace sdkzif {

namespace {

void appendEscapedString(const std::string& text, std::string& out) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '/': out += "\\/"; break;
            case '\\': out += "\\\\"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// A whole number truncated toward zero; values outside 64 bits saturate and NaN writes 0, so
// the conversion is always defined.
int64_t truncatedInteger(double value) {
    // 2^63 is exact as a double but the int64 maximum is not, so the upper test uses >=. A value
    // of 9.3e18 saturates, while -2^63 itself still converts.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(value)) return 0;
    if (value >= kTwoTo63) return std::numeric_limits<int64_t>::max();
    if (value < -kTwoTo63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// With isInt set, 3.9 writes 3 and -3.9 writes -3.
void appendNumber(const JsonValueNum& number, std::string& out) {
    out += number.isInt ? TC_Util::toString(truncatedInteger(number.value))
                        : TC_Util::toString(number.value);
}

// An empty object writes "{  }", keeping both paddings.
void appendObject(const JsonValueObj& object, std::string& out) {
    out += "{ ";
    bool first = true;
    for (const auto& member : object.value) {
        if (!first) out += ", ";
        first = false;
        appendEscapedString(member.first, out);
        out += ": ";
        TC_Json::serializeValue(member.second, out);
    }
    out += " }";
}

void appendArray(const JsonValueArray& array, std::string& out) {
    out += "[ ";
    for (size_t i = 0; i < array.value.size(); ++i) {
        if (i > 0) out += ", ";
        TC_Json::serializeValue(array.value[i], out);
    }
    out += " ]";
}

}  // namespace

std::string TC_Json::serialize(const JsonValuePtr& value) {
    std::string out;
    serializeValue(value, out);
    return out;
}

void TC_Json::serializeValue(const JsonValuePtr& value, std::string& out) {
    if (!value) {
        out += "null";
        return;
    }
    switch (value->getType()) {
        case eJsonTypeString:
            appendEscapedString(static_cast<const JsonValueString&>(*value).value, out);
            break;
        case eJsonTypeNum:
            appendNumber(static_cast<const JsonValueNum&>(*value), out);
            break;
        case eJsonTypeObj:
            appendObject(static_cast<const JsonValueObj&>(*value), out);
            break;
        case eJsonTypeArray:
            appendArray(static_cast<const JsonValueArray&>(*value), out);
            break;
        case eJsonTypeBoolean:
            out += static_cast<const JsonValueBoolean&>(*value).value ? "true" : "false";
            break;
    }
}

JsonValuePtr TC_Json::parse(const std::string& text) { return JsonTextReader(text).readDocument(); }

}  // namespace sdkzif
