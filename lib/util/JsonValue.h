#pragma once
// The framework's JSON value model: a reference-counted value of one of five kinds, held through
// TC_AutoPtr. JSON null is not a kind but a null JsonValuePtr.
#include <cstdint>

#include "util/TC_AutoPtr.h"
#include "util/TC_HandleBase.h"

namespace sdkzif {

enum JsonType : int32_t {
    eJsonTypeString = 0,
    eJsonTypeNum = 1,
    eJsonTypeObj = 2,
    eJsonTypeArray = 3,
    eJsonTypeBoolean = 4,
};

class JsonValue : public TC_HandleBase {
public:
    virtual JsonType getType() const = 0;

protected:
    JsonValue() = default;
};

using JsonValuePtr = TC_AutoPtr<JsonValue>;

}  // namespace sdkzif
