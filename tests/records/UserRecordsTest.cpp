// User and routing records: byte forms, limits with defaults other than zero, and the masking of
// secrets in the JSON form.
#include <gtest/gtest.h>

#include <string>

#include "records/algo/NodeConfig.h"
#include "records/algo/User.h"
#include "records/algo/UserRouter.h"
#include "records/algo/UserRouterReq.h"
#include "support/RecordBytes.h"
#include "util/JsonValueObj.h"
#include "util/JsonValueString.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

TEST(UserRecords, DefaultEncodings) {
    // A request at its defaults encodes to no bytes. Setting boolValue2 to false below adds bytes,
    // so fields equal to their defaults are left out and that flag's default is not false.
    EXPECT_EQ(encodeHex(algo::UserRouterReq()), "");
    EXPECT_EQ(encodeHex(algo::NodeConfig()), "1C 2C");
    EXPECT_EQ(encodeHex(algo::User()), "8C 9C");
    EXPECT_EQ(encodeHex(algo::UserRouter()),
              "0A 8C 9C 0B 1A 1C 2C 0B 2A 1C 2C 0B 3A 1C 2C 0B 4A 1C 2C 0B");
    algo::UserRouterReq request;
    request.boolValue2 = false;
    EXPECT_EQ(encodeHex(request), "2C");
}

TEST(UserRecords, LimitsAreComparedWithTheirOwnDefaults) {
    algo::User user;
    user.maxFocusCount = 99;
    // A limit is skipped only when it equals its own default. Both 99 and 0 are written, while
    // 100, the default of maxFocusCount, drops the field again.
    EXPECT_EQ(encodeHex(user), "8C 9C F0 16 63");
    user.maxFocusCount = 0;
    EXPECT_EQ(encodeHex(user), "8C 9C FC 16");
    user.maxFocusCount = 100;
    EXPECT_EQ(encodeHex(user), "8C 9C");
    user.maxFactorCount = 3;
    user.userType = 4;
    // Decoding an empty input resets every limit to its default, so the values 3 and 4 set just
    // before become 15 and 0.
    decodeInto(bytesOfHex(""), user);
    EXPECT_EQ(user.maxFocusCount, 100);
    EXPECT_EQ(user.maxBackTestCount, 30);
    EXPECT_EQ(user.maxSimCount, 8);
    EXPECT_EQ(user.maxRealCount, 8);
    EXPECT_EQ(user.maxFactorCount, 15);
    EXPECT_EQ(user.userType, 0);
}

TEST(UserRecords, ExtendParametersSurviveAnInputWithoutThem) {
    algo::User user;
    user.extendParams["a"] = "b";
    // Decoding input without extend parameters keeps the map as it was, unlike the limits above,
    // which are reset.
    decodeInto(bytesOfHex("8C 9C"), user);
    EXPECT_EQ(user.extendParams.at("a"), "b");
}

// Expects `object` to be a JSON object holding a string under `key`. A missing key makes `at`
// throw std::out_of_range, which fails the test.
std::string jsonText(const sdkzif::JsonValuePtr& object, const std::string& key) {
    const auto found = sdkzif::JsonValueObjPtr::dynamicCast(object)->value.at(key);
    return sdkzif::JsonValueStringPtr::dynamicCast(found)->value;
}

TEST(UserRecords, JsonFormHidesThePasswordAndTheToken) {
    algo::UserRouter router;
    router.user.password = "0123456789abcdef0123456789abcdef";
    router.user.token = "secret-token";
    router.user.qeUserId = "qe";
    const std::string text = router.writeToJsonString();
    // Searching for a 16-character prefix also catches a password that is only partly printed.
    EXPECT_EQ(text.find("0123456789abcdef"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret-token"), std::string::npos) << text;
    const sdkzif::JsonValuePtr user = router.user.writeToJson();
    EXPECT_EQ(jsonText(user, "password"), "***");
    EXPECT_EQ(jsonText(user, "token"), "***");
    EXPECT_EQ(jsonText(user, "qeUserId"), "qe");
    // Masking replaces values without dropping keys, so the object still has 24 entries.
    EXPECT_EQ(sdkzif::JsonValueObjPtr::dynamicCast(user)->value.size(), 24u);
    // The wire form still carries them.
    EXPECT_EQ(decodeHex<algo::User>(encodeHex(router.user)).password, router.user.password);
}

TEST(UserRecords, NodeJsonHasAllThirteenFields) {
    const auto json = sdkzif::JsonValueObjPtr::dynamicCast(algo::NodeConfig().writeToJson());
    ASSERT_TRUE(json);
    EXPECT_EQ(json->value.size(), 13u);
}

}  // namespace
