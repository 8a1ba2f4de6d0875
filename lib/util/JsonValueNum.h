#pragma once
// A JSON number. `isInt` decides the written form: a whole number when set (numbers made from
// integers), the trimmed "%f" form otherwise (numbers made from doubles or read from text).
#include "util/JsonValue.h"

namespace sdkzif {

class JsonValueNum : public JsonValue {
public:
    JsonValueNum() = default;
    JsonValueNum(double number, bool isInteger) : value(number), isInt(isInteger) {}
    JsonType getType() const override { return eJsonTypeNum; }

    double value = 0.0;
    bool isInt = false;
};

using JsonValueNumPtr = TC_AutoPtr<JsonValueNum>;

}  // namespace sdkzif
