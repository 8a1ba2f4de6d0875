// Makers of framework JSON values and the casts between kinds.
#include "util/ToJsonValue.h"

#include <gtest/gtest.h>

namespace {

using namespace sdkzif;

// Yields a null handle when the value is not a number or is itself null, which the last test
// relies on.
JsonValueNumPtr asNum(const JsonValuePtr& value) { return JsonValueNumPtr::dynamicCast(value); }

TEST(ToJsonValue, ScalarsMakeTheirKinds) {
    const JsonValueNumPtr fromInt = asNum(toJsonValue(int32_t{7}));
    ASSERT_TRUE(fromInt);
    EXPECT_EQ(fromInt->value, 7.0);
    // isInt follows the C++ argument type, not the value: 7 from int32_t is flagged but 7.0 from
    // double is not.
    EXPECT_TRUE(fromInt->isInt);
    const JsonValueNumPtr fromDouble = asNum(toJsonValue(7.0));
    EXPECT_EQ(fromDouble->value, 7.0);
    EXPECT_FALSE(fromDouble->isInt);
    const JsonValueNumPtr fromInt64 = asNum(toJsonValue(int64_t{1} << 40));
    // 2^40 = 1099511627776 is well within the range a double stores exactly, so the comparison is
    // exact.
    EXPECT_EQ(fromInt64->value, 1099511627776.0);
    EXPECT_TRUE(fromInt64->isInt);
    EXPECT_TRUE(JsonValueBooleanPtr::dynamicCast(toJsonValue(true))->value);
    EXPECT_EQ(JsonValueStringPtr::dynamicCast(toJsonValue(std::string("x")))->value, "x");
    EXPECT_EQ(JsonValueStringPtr::dynamicCast(toJsonValue("literal"))->value, "literal");
    EXPECT_EQ(toJsonValue(1)->getRef(), 1);  // the caller's handle holds the only reference
}

TEST(ToJsonValue, ContainersMakeArraysAndObjects) {
    const JsonValueArrayPtr empty =
        JsonValueArrayPtr::dynamicCast(toJsonValue(std::vector<std::string>{}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->value.empty());

    const JsonValueArrayPtr words =
        JsonValueArrayPtr::dynamicCast(toJsonValue(std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(words->value.size(), 2u);
    EXPECT_EQ(JsonValueStringPtr::dynamicCast(words->value[1])->value, "b");

    const JsonValueObjPtr byInt =
        JsonValueObjPtr::dynamicCast(toJsonValue(std::map<int32_t, double>{{1, 0.5}, {20, 2.0}}));
    ASSERT_EQ(byInt->value.size(), 2u);
    EXPECT_EQ(asNum(byInt->value.at("1"))->value, 0.5);
    EXPECT_EQ(asNum(byInt->value.at("20"))->value, 2.0);

    const JsonValueObjPtr nested = JsonValueObjPtr::dynamicCast(
        toJsonValue(std::map<std::string, std::vector<int32_t>>{{"k", {1, 2}}}));
    // Nested containers convert recursively, so the vector under "k" becomes an array of two
    // numbers.
    EXPECT_EQ(JsonValueArrayPtr::dynamicCast(nested->value.at("k"))->value.size(), 2u);
}

// Any type with a writeToJson member makes the object that member builds.
struct FakeRecord {
    int32_t field = 3;
    // toJsonValue calls this member for the record type, and the vector row below shows the calls
    // happen element by element.
    JsonValuePtr writeToJson() const {
        JsonValueObjPtr object = new JsonValueObj();
        object->value["field"] = toJsonValue(field);
        return JsonValuePtr(object);
    }
};

TEST(ToJsonValue, RecordsForwardToTheirWriteToJson) {
    const JsonValueArrayPtr records =
        JsonValueArrayPtr::dynamicCast(toJsonValue(std::vector<FakeRecord>(2)));
    ASSERT_EQ(records->value.size(), 2u);
    const JsonValueObjPtr first = JsonValueObjPtr::dynamicCast(records->value[0]);
    EXPECT_EQ(asNum(first->value.at("field"))->value, 3.0);
}

TEST(ToJsonValue, CastsGiveNullForOtherKinds) {
    EXPECT_FALSE(asNum(toJsonValue(std::string("7"))));
    EXPECT_FALSE(asNum(JsonValuePtr()));
    const JsonValuePtr text = toJsonValue(std::string("x"));
    // getType reports the kind directly, without needing a cast.
    EXPECT_EQ(text->getType(), eJsonTypeString);
    EXPECT_EQ(toJsonValue(1.5)->getType(), eJsonTypeNum);
    EXPECT_EQ(toJsonValue(std::map<std::string, bool>{})->getType(), eJsonTypeObj);
    EXPECT_EQ(toJsonValue(std::vector<bool>{true})->getType(), eJsonTypeArray);
    EXPECT_EQ(toJsonValue(false)->getType(), eJsonTypeBoolean);
    // Dereferencing the null handle from a failed cast throws rather than crashing. The message
    // names the target type, sdkzif::JsonValueNum.
    try {
        (void)asNum(text).operator->();
        FAIL() << "no exception";
    } catch (const TC_AutoPtrNull_Exception& e) {
        EXPECT_STREQ(e.what(), "autoptr null handle error![sdkzif::JsonValueNum]");
    }
}

}  // namespace
