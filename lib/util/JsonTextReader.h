#pragma once
// The reader behind TC_Json::parse: a cursor over the text and one recursive step per value.
// Every failure raises TC_Json_Exception whose message gives the byte position.
#include <cstdint>
#include <string>

#include "util/JsonValue.h"

namespace sdkzif {

class JsonTextReader {
public:
    // Arrays and objects nested deeper than this raise instead of exhausting the stack.
    static constexpr uint32_t kMaxDepth = 100;

    explicit JsonTextReader(const std::string& text) : text_(text) {}

    // Reads the first value of the text; the bytes after it are not examined.
    JsonValuePtr readDocument();

private:
    JsonValuePtr readValue(uint32_t depth);
    JsonValuePtr readString();
    JsonValuePtr readNumber(char first);
    JsonValuePtr readBoolean(char first);
    JsonValuePtr readNull();
    JsonValuePtr readArray(uint32_t depth);
    JsonValuePtr readObject(uint32_t depth);

    std::string readStringBody();
    uint32_t readHexQuad();
    bool peekLowSurrogate(uint32_t& lowSurrogate) const;
    void expectLetters(const char* lowerCaseLetters, const char* failure);

    char readByte();
    char readNonBlank();
    void unreadByte() { --position_; }
    uint32_t position() const { return static_cast<uint32_t>(position_); }
    [[noreturn]] void fail(const char* format, uint32_t position) const;

    const std::string& text_;
    size_t position_ = 0;
};

}  // namespace sdkzif
