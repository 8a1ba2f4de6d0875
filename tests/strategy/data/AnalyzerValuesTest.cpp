// Analyzer parameters: parsing the custom JSON, the typed queries and their failures.
#include "strategy/data/AnalyzerValues.h"

#include <gtest/gtest.h>

#include <json/value.h>

#include <map>
#include <string>

#include "common/ENO.h"
#include "common/StrategyException.h"

namespace {

using ryn::AnalyzerValues;

// Builds the map that parse expects, filling only customJson for each name.
std::map<std::string, algo::AnalyzerParam> params(std::map<std::string, std::string> jsonByName) {
    std::map<std::string, algo::AnalyzerParam> made;
    for (const auto& [name, json] : jsonByName) made[name].customJson = json;
    return made;
}

// Returns the StrategyException's error code, or 0 when the call completes. Any other exception
// type propagates.
int codeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ryn::StrategyException& e) {
        return e.getErrCode();
    }
    return 0;
}

TEST(AnalyzerValues, TypedQueries) {
    AnalyzerValues values;
    values.parse(params({{"a", R"({"n": 5, "x": 2.0, "y": 2.5, "s": "text", "big": 1e19, "b": true,
                                 // comments are allowed
                                 "u": 9223372036854775807, "over": 9223372036854775808})"}}));
    struct Case {
        const char* key;
        bool isInt;
        bool isDouble;
        bool isString;
    };
    // isInt holds for integral values within int64 range, including 2.0 written with a decimal
    // point. 1e19 and 9223372036854775808 exceed int64, so they count only as doubles. A bool is
    // none of the three types, and a missing key answers false rather than raising.
    const Case cases[] = {
        {"n", true, true, false},     {"x", true, true, false},      {"y", false, true, false},
        {"s", false, false, true},    {"big", false, true, false},   {"b", false, false, false},
        {"u", true, true, false},     {"over", false, true, false},  {"missing", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(values.isInt("a", c.key), c.isInt) << c.key;
        EXPECT_EQ(values.isDouble("a", c.key), c.isDouble) << c.key;
        EXPECT_EQ(values.isString("a", c.key), c.isString) << c.key;
    }
    EXPECT_EQ(values.getValue("a", "n").asInt(), 5);
    EXPECT_EQ(values.getValue("a", "s").asString(), "text");
}

TEST(AnalyzerValues, MissingAnalyzerIs309AndMissingKeyIs321) {
    AnalyzerValues values;
    values.parse(params({{"a", R"({"n": 5})"}}));
    // An unknown analyzer name raises the plural ..._PARAMS_LOSS code from getValue, from the type
    // checks and from print alike.
    EXPECT_EQ(codeOf([&] { values.getValue("other", "n"); }), ryn::ENO_STRATEGY_ANALYZER_PARAMS_LOSS);
    EXPECT_EQ(codeOf([&] { values.isInt("other", "n"); }), ryn::ENO_STRATEGY_ANALYZER_PARAMS_LOSS);
    EXPECT_EQ(codeOf([&] { values.print("other"); }), ryn::ENO_STRATEGY_ANALYZER_PARAMS_LOSS);
    try {
        // A known analyzer with an unknown key raises the singular ..._PARAM_LOSS code instead,
        // and the message names the analyzer.
        values.getValue("a", "k");
        FAIL() << "a missing key";
    } catch (const ryn::StrategyException& e) {
        EXPECT_EQ(e.getErrCode(), ryn::ENO_STRATEGY_ANALYZER_PARAM_LOSS);
        EXPECT_NE(std::string(e.what()).find(" instrument strategy analyzerName  confusion! analyzerName=a :"),
                  std::string::npos)
            << e.what();
    }
}

TEST(AnalyzerValues, BadJsonKeepsEarlierAnalyzersAndThrows) {
    AnalyzerValues values;
    values.parse(params({{"a", R"({"n": 1})"}, {"b", R"({"n": 1})"}}));
    try {
        // Analyzers are parsed in map order. "a" is replaced with n = 2 before "b" fails, and "b"
        // keeps its earlier value.
        values.parse(params({{"a", R"({"n": 2})"}, {"b", "{broken"}}));
        FAIL() << "invalid JSON";
    } catch (const ryn::StrategyException& e) {
        // A parse failure carries code -1, and its message begins with the analyzer name and the
        // raw text.
        EXPECT_EQ(e.getErrCode(), -1);
        EXPECT_EQ(std::string(e.what()).rfind("Strategy analyzer:b, custom json parsing error:{broken :", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(values.getValue("a", "n").asInt(), 2);
    EXPECT_EQ(values.getValue("b", "n").asInt(), 1);
}

TEST(AnalyzerValues, PrintConvertsScalarsOnly) {
    AnalyzerValues values;
    // Each customJson may be a bare scalar, which print returns as text. For an object, the Json
    // conversion's LogicError passes through print.
    values.parse(params({{"text", R"("abc")"}, {"number", "1.5"}, {"object", R"({"k": 1})"}}));
    EXPECT_EQ(values.print("text"), "abc");
    EXPECT_EQ(values.print("number"), "1.5");
    EXPECT_THROW(values.print("object"), Json::LogicError);
}

}  // namespace
