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

// Texts the JSON reader rejects around a secret key: the secret must not show, whatever form
// the key takes or whatever stands where the colon belongs.
TEST(ConfigSecretMask, HidesSecretsOfMalformedMembers) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        // No colon, or '=' in its place: hidden from the key to the end of the value's line.
        {"{\"passwd\" \"x\",\n\"user\":\"u\"}", "{\"***\"\n\"user\":\"u\"}"},
        {"{\"token\" = \"t0k\", \"port\": 1}\n", "{\"***\"\n"},
        {"{\"passwd\"\n  = \"x\"\n}", "{\"***\"\n}"},
        {"{passwd \"x\"}", "{\"***\""},
        {"{\"passwd\" \"x", "{\"***\""},
        {"{\"passwd\" = {\"a\":\n\"x\"}, \"port\": 1}", "{\"***\", \"port\": 1}"},
        // Comments before the colon or before the value.
        {"{\"passwd\" /* note */ : \"x\"}", "{\"passwd\" /* note */ : \"***\"}"},
        {"{\"passwd\" // note\n : \"x\"}", "{\"passwd\" // note\n : \"***\"}"},
        {"{\"passwd\": // note\n \"x\"}", "{\"passwd\": // note\n \"***\"}"},
        {"{\"passwd\" /* never closed : \"x\"}", "{\"***\""},
        // Keys spelled with escapes.
        {R"({"p\u0061sswd":"x","user":"u"})", R"({"p\u0061sswd":"***","user":"u"})"},
        {R"({"\u0074\u006F\u006B\u0065\u006E" : 12})", R"({"\u0074\u006F\u006B\u0065\u006E" : "***"})"},
        {"{\"p\\u0061sswd\" \"x\"\n}", "{\"***\"\n}"},
        {R"({"to\ken":"x"})", R"({"to\ken":"***"})"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ryn::maskConfigSecrets(testCase.text), testCase.expected) << testCase.text;
    }
}

TEST(ConfigSecretMask, LeavesOtherTextAlone) {
    for (const std::string text : {"", R"({"user":"passwd","note":"token"})", R"({"tokens":"many","passwd2" "x"})",
                                   "not json at all", R"({"note":"my passwd is mine"})",
                                   R"({"user":"p\u0061sswd","x":"\u00e9\ud83d\ude00"})", "{\"a\":\"\\"}) {
        EXPECT_EQ(ryn::maskConfigSecrets(text), text);
    }
}

TEST(ConfigSecretMask, DeepNestingNeedsNoStack) {
    const std::string text = "{\"token\":" + std::string(1000000, '[') + "}";
    EXPECT_EQ(ryn::maskConfigSecrets(text), "{\"token\":\"***\"");
}

}  // namespace
