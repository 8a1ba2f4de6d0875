#pragma once
// A JSON array: elements in order (a null element is a null handle).
#include <vector>

#include "util/JsonValue.h"

namespace sdkzif {

class JsonValueArray : public JsonValue {
public:
    JsonType getType() const override { return eJsonTypeArray; }
    void push_back(const JsonValuePtr& element) { value.push_back(element); }

    std::vector<JsonValuePtr> value;
};

using JsonValueArrayPtr = TC_AutoPtr<JsonValueArray>;

}  // namespace sdkzif
