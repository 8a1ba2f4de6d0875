// Writer layout, number and escape forms, reader errors with their positions, and agreement
// with Python's json module on a table of documents.
#include "util/TC_Json.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "util/JsonTextReader.h"
#include "util/TC_Json_Exception.h"
#include "util/ToJsonValue.h"

namespace {

using namespace sdkzif;

// Builds a number node directly, so a test can set the isInt flag that chooses between integer and
// decimal output.
JsonValuePtr number(double value, bool isInt) { return new JsonValueNum(value, isInt); }

// The writer puts one space inside brackets and after each comma and colon, so an empty object or
// array comes out with two spaces. A null pointer, at top level or as an element, is written as
// null.
TEST(TC_JsonWrite, Layout) {
    JsonValueObjPtr object = new JsonValueObj();
    object->value["a"] = toJsonValue(int32_t{1});
    EXPECT_EQ(TC_Json::serialize(JsonValuePtr(object)), "{ \"a\": 1 }");

    JsonValueArrayPtr array = new JsonValueArray();
    array->push_back(toJsonValue("x"));
    array->push_back(toJsonValue(true));
    array->push_back(JsonValuePtr());
    EXPECT_EQ(TC_Json::serialize(JsonValuePtr(array)), "[ \"x\", true, null ]");

    EXPECT_EQ(TC_Json::serialize(new JsonValueObj()), "{  }");
    EXPECT_EQ(TC_Json::serialize(new JsonValueArray()), "[  ]");
    EXPECT_EQ(TC_Json::serialize(JsonValuePtr()), "null");

    JsonValueObjPtr withNull = new JsonValueObj();
    withNull->value["b"] = JsonValuePtr();
    withNull->value["c"] = toJsonValue(int32_t{1});
    const std::string text = TC_Json::serialize(JsonValuePtr(withNull));
    // Member order in the output is not fixed, so either order is accepted, but the null member
    // must still be written rather than dropped.
    EXPECT_TRUE(text == "{ \"b\": null, \"c\": 1 }" || text == "{ \"c\": 1, \"b\": null }") << text;
}

TEST(TC_JsonWrite, NumberForms) {
    struct Case {
        double value;
        bool isInt;
        const char* text;
    };
    // The decimal form keeps at most six rounded digits after the point and drops trailing zeros
    // and a bare point, so 1e-7 gives "0" and 0.1234567 gives "0.123457". With isInt set, the
    // value is cut toward zero (-3.7 gives -3), clamped to the 64-bit range, and NaN gives 0.
    const Case cases[] = {
        {2.0, false, "2"},        {1e-7, false, "0"},   {-0.5, false, "-0.5"},
        {1e20, false, "100000000000000000000"},         {-3.7, true, "-3"},
        {7.0, true, "7"},         {0.1234567, false, "0.123457"},
        {1e19, true, "9223372036854775807"},            // saturates at the 64-bit limit
        {-1e19, true, "-9223372036854775808"},
        {std::nan(""), true, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TC_Json::serialize(number(c.value, c.isInt)), c.text) << c.value;
    }
    EXPECT_EQ(TC_Json::serialize(toJsonValue(std::numeric_limits<int64_t>::max())),
              "9223372036854775807");
}

TEST(TC_JsonWrite, EscapeForms) {
    const std::string raw = std::string("\t/\x01\b\f\n\r\"\\") + "\x7f" + "\xe4\xb8\xad";
    EXPECT_EQ(TC_Json::serialize(toJsonValue(raw)),
              "\"\\t\\/\\u0001\\b\\f\\n\\r\\\"\\\\\x7f\xe4\xb8\xad\"");
    EXPECT_EQ(TC_Json::serialize(toJsonValue(std::string("\x1f"))), "\"\\u001f\"");
}

// The reader takes the first value and ignores any text after it. It matches true, false and null
// without regard to case, and marks every parsed number as not an integer, even 1.
TEST(TC_JsonRead, TolerantDocument) {
    const JsonValueArrayPtr array = JsonValueArrayPtr::dynamicCast(
        TC_Json::parse(" [1, 2.5, -3e+2, 1E2, true, FALSE, Null, \"x\"] and more words"));
    ASSERT_TRUE(array);
    ASSERT_EQ(array->value.size(), 8u);
    const double numbers[] = {1, 2.5, -300, 100};
    for (int i = 0; i < 4; ++i) {
        const JsonValueNumPtr n = JsonValueNumPtr::dynamicCast(array->value[i]);
        ASSERT_TRUE(n) << i;
        EXPECT_EQ(n->value, numbers[i]);
        EXPECT_FALSE(n->isInt);
    }
    EXPECT_TRUE(JsonValueBooleanPtr::dynamicCast(array->value[4])->value);
    EXPECT_FALSE(JsonValueBooleanPtr::dynamicCast(array->value[5])->value);
    // A parsed null is stored as an empty pointer, so the element tests false.
    EXPECT_FALSE(array->value[6]);
    EXPECT_EQ(JsonValueStringPtr::dynamicCast(array->value[7])->value, "x");
}

TEST(TC_JsonRead, StructuresAndEscapes) {
    EXPECT_TRUE(JsonValueObjPtr::dynamicCast(TC_Json::parse("{}"))->value.empty());
    EXPECT_TRUE(JsonValueArrayPtr::dynamicCast(TC_Json::parse("[ ]"))->value.empty());
    EXPECT_FALSE(TC_Json::parse("null"));
    // With a repeated key, the later value replaces the earlier one and the object keeps a single
    // member.
    const JsonValueObjPtr repeated = JsonValueObjPtr::dynamicCast(TC_Json::parse("{\"a\":1,\"a\":2}"));
    ASSERT_EQ(repeated->value.size(), 1u);
    EXPECT_EQ(JsonValueNumPtr::dynamicCast(repeated->value.at("a"))->value, 2.0);

    struct Case {
        const char* text;
        std::string value;
    };
    const Case strings[] = {
        {"\"a\\qb\"", "ab"},  // unknown escape dropped with its backslash
        {"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", "\"/\\\b\f\n\r\t"},
        {"\"\\u0041\\u00e9\\u4E2D\"", "A\xc3\xa9\xe4\xb8\xad"},
        {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"},  // a surrogate pair is one code point
        {"\"\\ud83dx\"", "\xed\xa0\xbdx"},           // a lone surrogate is encoded alone
        {"\"tab\there\"", "tab\there"},               // raw control bytes are kept
    };
    for (const Case& c : strings) {
        EXPECT_EQ(JsonValueStringPtr::dynamicCast(TC_Json::parse(c.text))->value, c.value) << c.text;
    }
}

// Parsed numbers are written back in the decimal form, so leading zeros vanish and extra digits
// are rounded to six places.
TEST(TC_JsonRead, RoundTripsNumbers) {
    EXPECT_EQ(TC_Json::serialize(TC_Json::parse("42")), "42");
    EXPECT_EQ(TC_Json::serialize(TC_Json::parse("0.1")), "0.1");
    EXPECT_EQ(TC_Json::serialize(TC_Json::parse("1.23456789")), "1.234568");
    EXPECT_EQ(TC_Json::serialize(TC_Json::parse("007")), "7");
}

// Values too large for a double become infinity of the right sign, and values too small become
// zero. A huge exponent still gives infinity.
TEST(TC_JsonRead, HugeNumbersHaveDefinedValues) {
    auto read = [](const char* text) { return JsonValueNumPtr::dynamicCast(TC_Json::parse(text))->value; };
    EXPECT_EQ(read("99999999999999999999999"), 1e23);
    EXPECT_EQ(read("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(read("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(read("1e-400"), 0.0);
    EXPECT_EQ(read("1e99999999999999999999"), std::numeric_limits<double>::infinity());
}

TEST(TC_JsonRead, ErrorsCarryTheirPositions) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Running off the end reports the input length: an empty or blank input, an unclosed array or
    // string, or a cut-off literal. Other faults report the reader's position when it gave up.
    // "1e" reaches the end before the exponent is checked, whereas "1ex" fails on the letter.
    const Case cases[] = {
        {"", "buffer overflow when peekBuf, over 0."},
        {"   ", "buffer overflow when peekBuf, over 3."},
        {"  x", "buffer overflow when peekBuf, over 3."},
        {"[1,]", "buffer overflow when peekBuf, over 4."},
        {"[1", "buffer overflow when peekBuf, over 2."},
        {"\"abc", "buffer overflow when peekBuf, over 4."},
        {"\"\\u12G4\"", "get string error3(\\u)[pos:6]"},
        {"-", "get num error[pos:1]"},
        {"-x", "get num error[pos:1]"},
        {"1.", "get num error[pos:2]"},
        {"1.]", "get num error[pos:2]"},
        {"1e+", "get num error[pos:3]"},
        {"1e+x", "get num error[pos:3]"},
        {"1ex", "get num error[pos:3]"},
        {"1e", "buffer overflow when peekBuf, over 2."},
        {"tru", "buffer overflow when peekBuf, over 3."},
        {"trUx", "get bool error[pos:4]"},
        {"fals3", "get bool error[pos:5]"},
        {"nul1", "get NULL error[pos:4]"},
        {"[1 2]", "get vector error(, not find )[pos:4]"},
        {"{,}", "get obj error(key is not string)[pos:2]"},
        {"{\"a\":1,}", "get obj error(key is not string)[pos:8]"},
        {"{\"a\" 1}", "get obj error(: not find)[pos:6]"},
        {"{\"a\":1 \"b\"}", "get obj error(, not find)[pos:8]"},
    };
    for (const Case& c : cases) {
        try {
            TC_Json::parse(c.text);
            ADD_FAILURE() << "no exception for '" << c.text << "'";
        } catch (const TC_Json_Exception& e) {
            EXPECT_STREQ(e.what(), c.message) << "'" << c.text << "'";
            // None of these reader errors sets an error code.
            EXPECT_EQ(e.getErrCode(), 0);
        }
    }
}

TEST(TC_JsonRead, NestingIsCapped) {
    // An object counts as one level, so kMaxDepth arrays alone parse, while the same arrays inside
    // an object go one level over and throw.
    const uint32_t limit = JsonTextReader::kMaxDepth;
    const std::string deepest = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_NO_THROW(TC_Json::parse(deepest));
    const std::string tooDeep = "{\"a\":" + std::string(limit, '[') + std::string(limit, ']') + "}";
    EXPECT_THROW(TC_Json::parse(tooDeep), TC_Json_Exception);
    // A hostile document far deeper than the stack could take fails cleanly.
    EXPECT_THROW(TC_Json::parse(std::string(1000000, '[')), TC_Json_Exception);
}

// ---- Agreement with Python's json module ----------------------------------------------------

std::string hexOf(const std::string& bytes) {
    // Each byte becomes two lowercase hex digits, high half first, so byte 0x41 gives "41".
    // Documents and keys in hex pass through the line-based file unchanged.
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// A canonical text both sides can produce: sorted keys, numbers as %.17g, strings as UTF-8 hex.
std::string canonical(const JsonValuePtr& value) {
    // Produces the same text as the Python canon function below for the same value. Strings get an
    // "s" prefix so the string "null" cannot match null. Numbers use %.17g, which keeps enough
    // digits to tell any two doubles apart (0.1 prints as 0.10000000000000001). Every element or
    // member is followed by a comma.
    if (!value) return "null";
    switch (value->getType()) {
        case eJsonTypeString:
            return "s" + hexOf(JsonValueStringPtr::dynamicCast(value)->value);
        case eJsonTypeNum: {
            char text[64];
            std::snprintf(text, sizeof(text), "%.17g", JsonValueNumPtr::dynamicCast(value)->value);
            return text;
        }
        case eJsonTypeBoolean:
            return JsonValueBooleanPtr::dynamicCast(value)->value ? "true" : "false";
        case eJsonTypeArray: {
            std::string out = "[";
            for (const auto& element : JsonValueArrayPtr::dynamicCast(value)->value) {
                out += canonical(element) + ",";
            }
            return out + "]";
        }
        case eJsonTypeObj: {
            const auto& members = JsonValueObjPtr::dynamicCast(value)->value;
            // Copying into std::map orders keys by their bytes, the same order the Python side
            // gets by sorting on UTF-8 encodings.
            std::map<std::string, JsonValuePtr> sorted(members.begin(), members.end());
            std::string out = "{";
            for (const auto& member : sorted) out += hexOf(member.first) + ":" + canonical(member.second) + ",";
            return out + "}";
        }
    }
    // Reached only for a type outside the switch; Python output never contains "?", so such a
    // value cannot match.
    return "?";
}

// Mirrors canonical. bool is tested before int because Python's bool is a subclass of int, every
// number goes through float so integers print like the C++ doubles, and surrogatepass lets a lone
// surrogate be encoded. Each input line is a hex-encoded document, and each output line answers
// one input line, in order.
const char* const kPythonCanonical = R"PY(
import json, sys
def canon(v):
    if v is None: return "null"
    if isinstance(v, bool): return "true" if v else "false"
    if isinstance(v, (int, float)): return "%.17g" % float(v)
    if isinstance(v, str): return "s" + v.encode("utf-8", "surrogatepass").hex()
    if isinstance(v, list): return "[" + "".join(canon(e) + "," for e in v) + "]"
    return "{" + "".join(k.encode("utf-8").hex() + ":" + canon(v[k]) + "," for k in sorted(v, key=lambda k: k.encode("utf-8"))) + "}"
for line in open(sys.argv[1]):
    print(canon(json.loads(bytes.fromhex(line.strip()).decode("utf-8"))))
)PY";

std::string pythonInterpreter() {
    // Prefers the absolute path when it is executable; otherwise the name is looked up by the
    // shell that popen starts.
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

TEST(TC_JsonRead, AgreesWithPythonsJsonModule) {
    const std::vector<std::string> documents = {
        "0", "-0.0", "42", "-17", "3.14159", "1e10", "2.5E-3", "-1.5e+2", "123456789012345678",
        "0.1", "1.7976931348623157e308", "5e-324", "\"\"", "\"plain\"", "\"\\u4e2d\\u6587\"",
        "\"\xe4\xb8\xad\xe6\x96\x87\"", "\"\\ud83d\\ude00\"", "\"esc \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"",
        "true", "false", "null", "[]", "{}", "[1, [2, [3, []]], {\"a\": null}]",
        "{\"symbol\": \"600000.CS\", \"high\": 10.5, \"volume\": 1200, \"tags\": [\"x\", \"y\"]}",
        " \n\t{ \"a\" : { \"b\" : { \"c\" : [ true , false ] } } } ",
        "{\"dup\": 1, \"dup\": 2}",
    };
    // mkdtemp replaces the XXXXXX suffix in place, so dir then names the new directory.
    char dir[] = "/tmp/kolvex3_json_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string input = std::string(dir) + "/docs.hex";
    const std::string script = std::string(dir) + "/canon.py";
    std::ofstream(script) << kPythonCanonical;
    {
        std::ofstream out(input);
        for (const auto& document : documents) out << hexOf(document) << "\n";
    }
    const std::string command = pythonInterpreter() + " " + script + " " + input;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Reads until fread returns zero at the end of the pipe, however the output is split across
    // reads.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    // The files and directory are removed before the skip check, so a skipped run leaves nothing
    // behind.
    std::remove(input.c_str());
    std::remove(script.c_str());
    ::rmdir(dir);
    // A nonzero status means the interpreter or its script failed, so the test is skipped rather
    // than failed.
    if (status != 0) GTEST_SKIP() << "python3 with its json module is not available";

    std::istringstream lines(output);
    for (const auto& document : documents) {
        std::string expected;
        // Output lines pair with documents by order; a missing line means Python stopped early.
        ASSERT_TRUE(std::getline(lines, expected)) << document;
        EXPECT_EQ(canonical(TC_Json::parse(document)), expected) << document;
    }
}

}  // namespace
