/*
 * Implements the reads declared in the header. Each read first asks accepts whether the value has
 * the member's JSON kind, then casts the value to its concrete JSON class and stores it. accepts
 * either answers false when the value is optional or throws when it is required. objectOf and
 * member give a record its object and the per-key handles that it passes to these reads.
 */
#include "records/JsonFieldReader.h"

#include <cstdio>

#include "util/Int32Narrowing.h"
#include "util/JsonValueNum.h"
#include "util/JsonValueString.h"
#include "util/TC_Json_Exception.h"

namespace sdkzif {

namespace {

// Formats into a fixed 128-byte buffer, where snprintf truncates a longer kind word instead of
// overflowing, then throws.
[[noreturn]] void throwMismatch(const char* kindWord, int32_t kindCode) {
    char text[128];
    std::snprintf(text, sizeof text, "read '%s' type mismatch, get type: %d.", kindWord,
                  kindCode);
    throw TC_Json_Exception(text);
}

}  // namespace

bool JsonFieldReader::accepts(const JsonValuePtr& value, JsonType kind, const char* kindWord,
                              bool isRequire) {
    if (!isRequire) return value && value->getType() == kind;
    const JsonType actual = value->getType();  // a null handle raises TC_AutoPtrNull_Exception
    if (actual != kind) throwMismatch(kindWord, actual);
    return true;
}

void JsonFieldReader::read(int8_t& member, const JsonValuePtr& value, bool isRequire) {
    if (!accepts(value, eJsonTypeNum, "Char", isRequire)) return;
    const int32_t whole = truncatedToInt32(static_cast<const JsonValueNum&>(*value).value);
    // Keeps the low byte through unsigned types. For example, 300.7 truncates to 300 (0x12C),
    // which stores 0x2C = 44, and -1 stores 0xFF, read back as -1.
    member = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(whole) & 0xFFu));
}

void JsonFieldReader::read(int32_t& member, const JsonValuePtr& value, bool isRequire) {
    if (!accepts(value, eJsonTypeNum, "Int32", isRequire)) return;
    member = truncatedToInt32(static_cast<const JsonValueNum&>(*value).value);
}

void JsonFieldReader::read(std::string& member, const JsonValuePtr& value, bool isRequire) {
    if (!accepts(value, eJsonTypeString, "string", isRequire)) return;
    member = static_cast<const JsonValueString&>(*value).value;
}

const JsonValueObj& JsonFieldReader::objectOf(const JsonValuePtr& value) {
    // A null handle has no type to report, so kind code 0 stands in the message.
    if (!value) throwMismatch("struct", 0);
    if (value->getType() != eJsonTypeObj) throwMismatch("struct", value->getType());
    return static_cast<const JsonValueObj&>(*value);
}

JsonValuePtr JsonFieldReader::member(const JsonValueObj& object, const std::string& key) {
    const auto found = object.value.find(key);
    return found == object.value.end() ? JsonValuePtr() : found->second;
}

}  // namespace sdkzif
