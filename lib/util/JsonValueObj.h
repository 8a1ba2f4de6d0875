#pragma once
// A JSON object: members by unique name; member order carries no meaning.
#include <string>
#include <unordered_map>

#include "util/JsonValue.h"

namespace sdkzif {

class JsonValueObj : public JsonValue {
public:
    JsonType getType() const override { return eJsonTypeObj; }

    std::unordered_map<std::string, JsonValuePtr> value;
};

using JsonValueObjPtr = TC_AutoPtr<JsonValueObj>;

}  // namespace sdkzif
