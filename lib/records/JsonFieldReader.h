#pragma once
// Reading record members from framework JSON values, for the records that are filled from JSON
// text (the table-field descriptor). Each operation takes the member, the value (a null handle
// when the key is absent or null) and whether the value is required:
//   - a value of the member's kind is stored;
//   - otherwise, when not required, the member is left as it is;
//   - when required, a null handle raises TC_AutoPtrNull_Exception and a value of another kind
//     raises TC_Json_Exception "read '<kind>' type mismatch, get type: <kind code>.".
// Lists of records are read element by element with the element required.
#include <cstdint>
#include <string>
#include <vector>

#include "util/JsonValue.h"
#include "util/JsonValueArray.h"
#include "util/JsonValueObj.h"

namespace sdkzif {

class JsonFieldReader {
public:
    // A number truncated toward zero; the low 8 bits are kept.
    static void read(int8_t& member, const JsonValuePtr& value, bool isRequire);
    // A number truncated toward zero; beyond the int32 range it saturates, NaN reads as 0.
    static void read(int32_t& member, const JsonValuePtr& value, bool isRequire);
    static void read(std::string& member, const JsonValuePtr& value, bool isRequire);

    // An object, read by the record's own readFromJson.
    template <typename Record>
    static auto read(Record& member, const JsonValuePtr& value, bool isRequire)
        -> decltype(member.readFromJson(value), void()) {
        if (accepts(value, eJsonTypeObj, "struct", isRequire)) member.readFromJson(value);
    }

    // An array: the list takes the array's length (keeping the elements it has up to it) and
    // each element is read in place.
    template <typename Record>
    static void read(std::vector<Record>& members, const JsonValuePtr& value, bool isRequire) {
        if (!accepts(value, eJsonTypeArray, "vector", isRequire)) return;
        const auto& elements = static_cast<const JsonValueArray&>(*value).value;
        members.resize(elements.size());
        for (std::size_t index = 0; index < elements.size(); ++index) {
            read(members[index], elements[index], true);
        }
    }

    // The object that a record reads its members from; a null handle or another kind raises
    // TC_Json_Exception "read 'struct' type mismatch, get type: %d." (0 for a null handle).
    static const JsonValueObj& objectOf(const JsonValuePtr& value);

    // The value of the object's member `key`, a null handle when there is none.
    static JsonValuePtr member(const JsonValueObj& object, const std::string& key);

private:
    // Whether the value is of the kind; raises as the class comment says when required.
    static bool accepts(const JsonValuePtr& value, JsonType kind, const char* kindWord,
                        bool isRequire);
};

}  // namespace sdkzif
