// Hiding "passwd" and "token" values in configuration texts, well-formed or not.
#include "strategy/config/ConfigSecretMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigSecretMask, HidesEveryFormOfSecretValue) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {R"({"passwd":"p@ss","token":"t0k"})", R"({"passwd":"***","token":"***"})"},
        {"{\n  \"passwd\" :\t\"x y\",\n  \"user\": \"u\"\n}", "{\n  \"passwd\" :\t\"***\",\n  \"user\": \"u\"\n}"},
        {R"({"passwd":"a\"b,c","port":1})", R"({"passwd":"***","port":1})"},
        {R"({"passwd":"secret)", R"({"passwd":"***")"},
        {R"({"token":12345,"user":"u"})", R"({"token":"***","user":"u"})"},
        {R"({"token":abc def})", R"({"token":"***"})"},
        {R"({"token":{"a":"s}","b":[1,"]"]},"x":1})", R"({"token":"***","x":1})"},
        {R"({"token":[1,[2,3]],"x":1})", R"({"token":"***","x":1})"},
        {R"({"token":[1,[2,)", R"({"token":"***")"},
        {R"({"passwd:"secret"})", R"({"passwd:"***"})"},
        {R"({'passwd':'se,cret'})", R"({'passwd':"***"})"},
        {R"({"passwd":"a","x":{"token":"b"},"passwd":"c"})", R"({"passwd":"***","x":{"token":"***"},"passwd":"***"})"},
        {R"({"passwd":,"token":})", R"({"passwd":"***","token":"***"})"},
        {R"({"passwd":)", R"({"passwd":)"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ryn::maskConfigSecrets(testCase.text), testCase.expected) << testCase.text;
    }
}

TEST(ConfigSecretMask, LeavesOtherTextAlone) {
    for (const std::string text : {"", R"({"user":"passwd","note":"token"})", R"({"tokens":"many","passwd2" "x"})",
                                   "not json at all"}) {
        EXPECT_EQ(ryn::maskConfigSecrets(text), text);
    }
}

TEST(ConfigSecretMask, DeepNestingNeedsNoStack) {
    const std::string text = "{\"token\":" + std::string(1000000, '[') + "}";
    EXPECT_EQ(ryn::maskConfigSecrets(text), "{\"token\":\"***\"");
}

}  // namespace
