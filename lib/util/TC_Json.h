#pragma once
// Text form of the framework's JSON values: a one-line, blank-padded writer and a tolerant reader
// (literals in either case, unknown escapes dropped, text after the first value ignored).
#include <string>

#include "util/JsonValue.h"

namespace sdkzif {

class TC_Json {
public:
    // The value's text; a null handle writes null. Objects read "{ "a": 1 }", arrays "[ 1, 2 ]".
    static std::string serialize(const JsonValuePtr& value);

    // Appends the text of `value` to `out`.
    static void serializeValue(const JsonValuePtr& value, std::string& out);

    // The first value of `text` (a null handle for null). Malformed text, and nesting deeper than
    // JsonTextReader::kMaxDepth, raise TC_Json_Exception with the position in the message.
    static JsonValuePtr parse(const std::string& text);
};

}  // namespace sdkzif
