#pragma once
// Makers of framework JSON values from the program's numbers, texts, containers and records.
// Scalars make the matching kind; a std::vector makes an array of its elements' values; a
// std::map makes an object named by its keys (int keys as decimal text); a record (any type with
// a writeToJson member) makes the object its own writeToJson builds.
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "util/JsonValue.h"
#include "util/JsonValueArray.h"
#include "util/JsonValueBoolean.h"
#include "util/JsonValueNum.h"
#include "util/JsonValueObj.h"
#include "util/JsonValueString.h"
#include "util/TC_Util.h"

namespace sdkzif {

inline JsonValuePtr toJsonValue(int32_t number) {
    return new JsonValueNum(static_cast<double>(number), true);
}
// Values beyond 2^53 lose their low digits in the double.
inline JsonValuePtr toJsonValue(int64_t number) {
    return new JsonValueNum(static_cast<double>(number), true);
}
inline JsonValuePtr toJsonValue(double number) { return new JsonValueNum(number, false); }
inline JsonValuePtr toJsonValue(bool truth) { return new JsonValueBoolean(truth); }
inline JsonValuePtr toJsonValue(const std::string& text) { return new JsonValueString(text); }
// Keeps a string literal from converting to bool.
inline JsonValuePtr toJsonValue(const char* text) { return new JsonValueString(text); }

template <typename Record>
auto toJsonValue(const Record& record) -> decltype(JsonValuePtr(record.writeToJson())) {
    return record.writeToJson();
}

template <typename T>
JsonValuePtr toJsonValue(const std::vector<T>& elements);
template <typename V>
JsonValuePtr toJsonValue(const std::map<std::string, V>& members);
template <typename V>
JsonValuePtr toJsonValue(const std::map<int32_t, V>& members);

template <typename T>
JsonValuePtr toJsonValue(const std::vector<T>& elements) {
    JsonValueArrayPtr array = new JsonValueArray();
    array->value.reserve(elements.size());
    for (const T& element : elements) array->value.push_back(toJsonValue(element));
    return JsonValuePtr(array);
}

template <typename V>
JsonValuePtr toJsonValue(const std::map<std::string, V>& members) {
    JsonValueObjPtr object = new JsonValueObj();
    for (const auto& member : members) object->value[member.first] = toJsonValue(member.second);
    return JsonValuePtr(object);
}

template <typename V>
JsonValuePtr toJsonValue(const std::map<int32_t, V>& members) {
    JsonValueObjPtr object = new JsonValueObj();
    for (const auto& member : members) {
        object->value[TC_Util::toString(member.first)] = toJsonValue(member.second);
    }
    return JsonValuePtr(object);
}

}  // namespace sdkzif
