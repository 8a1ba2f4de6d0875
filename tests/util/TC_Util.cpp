// Number and container texts, splitting, replacing and the tolerant number parsers.
#include "util/TC_Util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/HostPort.h"

namespace {

using sdkzif::TC_Util;

TEST(TC_Util, DoubleTextTrimsTrailingZeros) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {2.5, "2.5"},          {3.0, "3"},       {0.1, "0.1"},     {1e-7, "0"},
        {-1e-7, "-0"},         {10.0, "10"},     {100.25, "100.25"}, {-0.5, "-0.5"},
        {123456789.123, "123456789.123"},        {0.1234567, "0.123457"},
        {2.0, "2"},            {0.0, "0"},       {1e20, "100000000000000000000"},
    };
    // From these rows, values appear to be rounded to six decimals with trailing zeros and a bare
    // point dropped. Examples: 0.1234567 becomes "0.123457", 3.0 becomes "3", and -1e-7 becomes
    // "-0" because the sign survives the rounding.
    for (const Case& c : cases) EXPECT_EQ(TC_Util::toString(c.value), c.text) << c.value;
    EXPECT_EQ(TC_Util::toString(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(TC_Util::toString(std::nan("")), "nan");
}

TEST(TC_Util, ScalarTexts) {
    EXPECT_EQ(TC_Util::toString(true), "1");
    EXPECT_EQ(TC_Util::toString(false), "0");
    EXPECT_EQ(TC_Util::toString(int32_t{-42}), "-42");
    EXPECT_EQ(TC_Util::toString(uint32_t{4294967295u}), "4294967295");
    EXPECT_EQ(TC_Util::toString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

struct Streamed {
    int value;
};
std::ostream& operator<<(std::ostream& out, const Streamed& s) { return out << "{" << s.value << "}"; }

TEST(TC_Util, ContainerTexts) {
    // Every element is followed by a space, the last one too, so an empty container gives "".
    EXPECT_EQ(TC_Util::toString(std::vector<int32_t>{1, 2}), "1 2 ");
    EXPECT_EQ(TC_Util::toString(std::vector<int32_t>{}), "");
    EXPECT_EQ(TC_Util::toString(std::vector<std::string>{"a", "b"}), "a b ");
    EXPECT_EQ(TC_Util::toString(std::vector<Streamed>{{1}, {2}}), "{1} {2} ");
    // Map entries are written as " [key]=[value] " in the map's key order, which is why b given
    // first still appears second.
    EXPECT_EQ(TC_Util::toString(std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}}),
              " [a]=[1]  [b]=[2] ");
    EXPECT_EQ(TC_Util::toString(std::unordered_map<std::string, int64_t>{{"k", -5}}), " [k]=[-5] ");
}

TEST(TC_Util, Joins) {
    const std::set<int32_t> ints{3, 1, 2};
    // The separator goes only between elements. A set yields sorted order, and an empty range
    // gives "".
    EXPECT_EQ(TC_Util::join(ints.begin(), ints.end(), ","), "1,2,3");
    const std::set<int32_t> none;
    EXPECT_EQ(TC_Util::join(none.begin(), none.end(), ","), "");
    const std::set<std::string> words{"b", "a"};
    EXPECT_EQ(TC_Util::join(words.begin(), words.end(), ", "), "a, b");
    const std::vector<std::string> sequence{"x", "y", "z"};
    EXPECT_EQ(TC_Util::join(sequence.cbegin(), sequence.cend(), "|"), "x|y|z");
    EXPECT_EQ(TC_Util::join(sequence.begin(), sequence.begin() + 1, "|"), "x");
}

TEST(TC_Util, EqualWithinOneMillionth) {
    EXPECT_TRUE(TC_Util::equal(0.1 + 0.2, 0.3));
    // A gap of 2e-6 counts as different while 1e-6 in the next check counts as equal.
    EXPECT_FALSE(TC_Util::equal(1.0, 1.000002));
    EXPECT_TRUE(TC_Util::equal(1.0, 1.000001));
    EXPECT_TRUE(TC_Util::equal(0.5f, 0.5f));
    EXPECT_FALSE(TC_Util::equal(1.0f, 1.001f));
}

TEST(TC_Util, UpperAndReplace) {
    EXPECT_EQ(TC_Util::upper("sh600000.cs"), "SH600000.CS");
    // Every occurrence is replaced. Example: the two slashes in "a//b" each become a backslash,
    // giving a\\b.
    EXPECT_EQ(TC_Util::replace("a//b", "/", "\\"), "a\\\\b");
    // Replaced text is not scanned again, so a replacement containing the pattern still ends. Each
    // of the three a's becomes aa, giving six.
    EXPECT_EQ(TC_Util::replace("aaa", "a", "aa"), "aaaaaa");
    // An empty pattern leaves the text unchanged.
    EXPECT_EQ(TC_Util::replace("abc", "", "x"), "abc");
    EXPECT_EQ(TC_Util::replace("abcabc", "bc", ""), "aa");
}

TEST(TC_Util, SplitFields) {
    using Fields = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separators;
        bool keepEmpty;
        Fields fields;
    };
    // Each character of separators splits on its own. With keepEmpty, n separators give n+1
    // fields, so ";;" yields three empty fields and empty text yields one. Without it, empty
    // fields are dropped, and empty text yields none.
    const Case cases[] = {
        {"a;b,c", ";,", false, {"a", "b", "c"}},
        {";;", ";", true, {"", "", ""}},
        {"a,,b", ",", true, {"a", "", "b"}},
        {",a", ",", true, {"", "a"}},
        {"a,", ",", true, {"a", ""}},
        {"", ",", true, {""}},
        {"", ",", false, {}},
        {"a,,b", ",", false, {"a", "b"}},
        {"a,b", "", true, {"a,b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TC_Util::split(c.text, c.separators, c.keepEmpty), c.fields)
            << "'" << c.text << "' at '" << c.separators << "' keep=" << c.keepEmpty;
    }
}

TEST(TC_Util, SplitInts) {
    // The same rules as split apply, then each field is parsed like toInt: a kept empty field
    // becomes 0 and "0x10" becomes 16.
    EXPECT_EQ(TC_Util::splitInts("1,,0x10", ",", true), (std::vector<int32_t>{1, 0, 16}));
    EXPECT_EQ(TC_Util::splitInts("1,,0x10", ",", false), (std::vector<int32_t>{1, 16}));
}

TEST(TC_Util, IntegerParsers) {
    struct Case {
        const char* text;
        int32_t asInt;
        uint32_t asUInt;
        int64_t asInt64;
    };
    // Leading digits are read and the rest is ignored. A leading blank or + is accepted, and only
    // a lowercase 0x prefix means hex ("0X1F" gives 0). toInt and toInt64 clamp overflow to their
    // limits. toUInt wraps moderate negatives, as in -2147483649 giving 4294967296 - 2147483649 =
    // 2147483647, but values beyond the 32-bit range in either direction give 4294967295.
    const Case cases[] = {
        {"", 0, 0u, 0},
        {"0x", 0, 0u, 0},
        {"0x1F", 31, 31u, 31},
        {"0X1F", 0, 0u, 0},
        {"12abc", 12, 12u, 12},
        {"abc", 0, 0u, 0},
        {" 7", 7, 7u, 7},
        {"-1", -1, 4294967295u, -1},
        {"0xFFFFFFFF", 2147483647, 4294967295u, 4294967295},
        {"2147483648", 2147483647, 2147483648u, 2147483648},
        {"-2147483649", -2147483647 - 1, 2147483647u, -2147483649},
        {"4294967296", 2147483647, 4294967295u, 4294967296},
        {"-4294967296", -2147483647 - 1, 4294967295u, -4294967296},
        {"99999999999999999999", 2147483647, 4294967295u, std::numeric_limits<int64_t>::max()},
        {"-99999999999999999999", -2147483647 - 1, 4294967295u,
         std::numeric_limits<int64_t>::min()},
        {"--1", 0, 0u, 0},
        {"+8", 8, 8u, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TC_Util::toInt(c.text), c.asInt) << "'" << c.text << "'";
        EXPECT_EQ(TC_Util::toUInt(c.text), c.asUInt) << "'" << c.text << "'";
        EXPECT_EQ(TC_Util::toInt64(c.text), c.asInt64) << "'" << c.text << "'";
    }
}

TEST(ParseHostPort, SetsBothOnlyForExactlyTwoFields) {
    std::string host = "old";
    int32_t port = 1;
    ryn::parseHostPort("127.0.0.1:8080", host, port);
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8080);
    // Each of these texts lacks a non-empty host and a non-empty port around a single colon, so
    // both outputs must keep their earlier values.
    for (const char* text : {"host:", ":80", "a:b:c", "", "plain"}) {
        host = "old";
        port = 1;
        ryn::parseHostPort(text, host, port);
        EXPECT_EQ(host, "old") << text;
        EXPECT_EQ(port, 1) << text;
    }
}

}  // namespace
