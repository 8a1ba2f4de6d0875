#pragma once
// A JSON string: the bytes as given (UTF-8 by convention).
#include <string>

#include "util/JsonValue.h"

namespace sdkzif {

class JsonValueString : public JsonValue {
public:
    JsonValueString() = default;
    explicit JsonValueString(const std::string& text) : value(text) {}
    JsonType getType() const override { return eJsonTypeString; }

    std::string value;
};

using JsonValueStringPtr = TC_AutoPtr<JsonValueString>;

}  // namespace sdkzif
