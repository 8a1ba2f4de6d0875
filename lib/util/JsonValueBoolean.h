/*
 * Carries a bool in the reference-counted value model, so a true or false can sit in arrays and
 * objects.
 */
#pragma once
// A JSON true or false.
#include "util/JsonValue.h"

namespace sdkzif {

class JsonValueBoolean : public JsonValue {
public:
    JsonValueBoolean() = default;
    explicit JsonValueBoolean(bool truth) : value(truth) {}
    JsonType getType() const override { return eJsonTypeBoolean; }

    bool value = false;
};

using JsonValueBooleanPtr = TC_AutoPtr<JsonValueBoolean>;

}  // namespace sdkzif
