// The dict forms of bars and quotes, built in an embedded interpreter.
#include <gtest/gtest.h>

#include <boost/python.hpp>

#include <limits>
#include <string>
#include <vector>

#include "support/ChinaTimeZone.h"
#include "support/EmbeddedPython.h"
#include "wrapper_python/PyDictForms.h"

namespace kolvex3test::py_dict_forms {
namespace {

namespace bp = boost::python;

// Starts the interpreter once, before any test runs. The argument 0 leaves Python's signal
// handlers uninstalled. There is no TearDown, so the interpreter stays up until the process ends.
class EmbeddedPython : public ::testing::Environment {
public:
    void SetUp() override { Py_InitializeEx(0); }
};

// The pointer is never read. The initializer registers the environment with gtest, which takes
// ownership, before RUN_ALL_TESTS runs.
const ::testing::Environment* const embeddedPython =
    ::testing::AddGlobalTestEnvironment(new EmbeddedPython);

// Returns the keys in the order Python reports them. Python dicts keep insertion order, so the
// tests can check the order in which the builders insert their keys. A key that is not a string
// makes the extraction throw.
std::vector<std::string> keysOf(const bp::object& dict) {
    std::vector<std::string> keys;
    const bp::list keyList(bp::dict(dict).keys());
    for (bp::ssize_t index = 0; index < bp::len(keyList); ++index) {
        keys.push_back(bp::extract<std::string>(keyList[index]));
    }
    return keys;
}

// Reads the runtime class name so a test can tell int, float and bool apart, where extract alone
// would convert between them.
std::string typeName(const bp::object& value) {
    return bp::extract<std::string>(value.attr("__class__").attr("__name__"));
}

// Only a few fields are set, and the rest keep whatever the record's defaults are. The dict tests
// check the set values and the types of the others.
algo::KBar sampleBar() {
    algo::KBar bar;
    bar.symbol = "600000.CS";
    bar.tradeDate = 20200102;
    bar.timeStop = 1577928660500;  // 2020-01-02 09:31:00.500 at UTC+8
    bar.timeSpan = 60;
    bar.close = 10.5;
    bar.totalTurnover = 1234567.0;
    // This is nonzero but not 1, so the check that it comes out as Python True shows any nonzero
    // value counts.
    bar.isSuspended = 2;
    return bar;
}

// The key order is compared exactly. The other checks pick one entry of each kind: a string, an
// int, a float never set (high), a large integer, a double and a bool.
TEST(PyDictFormsTest, BarDictHasItsEighteenKeysInOrderWithTheirTypes) {
    const bp::object dict = API2Py::barToDict(sampleBar());
    EXPECT_EQ(keysOf(dict),
              (std::vector<std::string>{"symbol", "tradeDate", "timeStop", "timeSpan", "high", "low", "open",
                                        "close", "volume", "turnover", "totalVolume", "totalTurnover",
                                        "preClose", "position", "settle", "preSettle", "isSuspended",
                                        "timeStr"}));
    EXPECT_EQ(std::string(bp::extract<std::string>(dict["symbol"])), "600000.CS");
    EXPECT_EQ(typeName(dict["tradeDate"]), "int");
    // Extracted as int64_t because 1577928660500 is far above 2^31 - 1, so the stamp cannot fit in
    // 32 bits.
    EXPECT_EQ(int64_t(bp::extract<int64_t>(dict["timeStop"])), 1577928660500);
    EXPECT_EQ(typeName(dict["high"]), "float");
    EXPECT_EQ(double(bp::extract<double>(dict["totalTurnover"])), 1234567.0);
    EXPECT_EQ(typeName(dict["isSuspended"]), "bool");
    EXPECT_TRUE(bool(bp::extract<bool>(dict["isSuspended"])));
    // The text is derived from timeStop and keeps its milliseconds: the 500 left over from
    // 1577928660500 becomes the final "-500" field.
    EXPECT_EQ(std::string(bp::extract<std::string>(dict["timeStr"])), "20200102-093100-500");
}

// The value record carries its own timeStr, set here to stale text. The dict ignores it and
// formats timeStop again, giving the same text as the KBar form.
TEST(PyDictFormsTest, ValueRecordBarDictComputesItsStampAfresh) {
    ryn::RynBar bar;
    bar.timeStop = 1577928660500;
    bar.timeStr = "stale text";
    bar.isSuspended = false;
    const bp::object dict = API2Py::barToDict(bar);
    EXPECT_EQ(keysOf(dict).size(), 18u);
    EXPECT_EQ(std::string(bp::extract<std::string>(dict["timeStr"])), "20200102-093100-500");
    // A false isSuspended must come out as Python False, the counterpart of the nonzero case in
    // the KBar test.
    EXPECT_FALSE(bool(bp::extract<bool>(dict["isSuspended"])));
}

// Element i of the vector becomes element i of the list. An empty vector gives an empty list
// rather than an error.
TEST(PyDictFormsTest, BarListKeepsTheVectorOrder) {
    algo::KBar first = sampleBar();
    algo::KBar second = sampleBar();
    second.symbol = "000001.CS";
    const bp::list list = API2Py::barsToDictList({first, second});
    ASSERT_EQ(bp::len(list), 2);
    EXPECT_EQ(std::string(bp::extract<std::string>(list[1]["symbol"])), "000001.CS");
    EXPECT_EQ(bp::len(API2Py::barsToDictList({})), 0);
}

// Each bar is converted on its own. A repeated close, a changed close and a changed date must not
// leak between neighbours, and -0.0 and NaN must survive in the one bar that has them.
TEST(PyDictFormsTest, EachBarOfASeriesKeepsItsOwnValues) {
    std::vector<algo::KBar> bars(4, sampleBar());
    bars[1].close = bars[0].close;  // repeats
    bars[2].close = 99.5;
    bars[2].preClose = -0.0;
    bars[2].tradeDate = 20200103;
    bars[3].symbol = "000001.CS";
    bars[3].preClose = 0.0;
    bars[3].settle = std::numeric_limits<double>::quiet_NaN();
    // The checks run in Python so that floats are judged by Python's rules. copysign separates
    // -0.0 from 0.0, which == treats as equal, and isnan is needed because NaN never equals
    // itself.
    kolvex3test::expectPython(API2Py::barsToDictList(bars), R"(
closes = [bar["close"] for bar in result]
assert closes[0] == closes[1] != closes[2] == 99.5 and closes[3] == closes[0]
assert math.copysign(1, result[2]["preClose"]) == -1 and math.copysign(1, result[3]["preClose"]) == 1
assert [bar["tradeDate"] for bar in result] == [20200102, 20200102, 20200103, 20200102]
assert [bar["symbol"] for bar in result] == ["600000.CS"] * 3 + ["000001.CS"]
assert math.isnan(result[3]["settle"]) and not math.isnan(result[2]["settle"])
)");
}

// timeStamp and timeExch differ by 500 ms here. The expected "-500" ending matches timeStamp;
// timeExch would give "093101-000", so the dict stamps the quote from timeStamp.
TEST(PyDictFormsTest, QuoteDictHasItsTwentyFourKeysAndLevelDicts) {
    algo::Quote quote;
    quote.symbol = "IF2001.CF";
    quote.timeStamp = 1577928660500;
    quote.timeExch = 1577928661000;
    quote.tradeDate = 20200102;
    algo::QtyPrice level;
    level.quantity = 200;
    level.price = 10.5;
    // Two identical levels, so the list length shows each level is converted rather than
    // duplicates being merged.
    quote.bids = {level, level};
    const bp::object dict = API2Py::quoteToDict(quote);
    EXPECT_EQ(keysOf(dict),
              (std::vector<std::string>{"symbol", "bid", "ask", "bidVol", "askVol", "last", "lastVolume",
                                        "lastTurnover", "totalVolume", "totalTurnover", "high", "low", "open",
                                        "close", "timeStr", "tradeDate", "timeExch", "ceil", "floor",
                                        "position", "bids", "asks", "preClose", "preSettle"}));
    EXPECT_EQ(std::string(bp::extract<std::string>(dict["timeStr"])), "20200102-093100-500");
    const bp::list bids(dict["bids"]);
    ASSERT_EQ(bp::len(bids), 2);
    // Each level dict lists quantity before price. The empty asks vector still appears, as an
    // empty list.
    EXPECT_EQ(keysOf(bids[0]), (std::vector<std::string>{"quantity", "price"}));
    EXPECT_EQ(double(bp::extract<double>(bids[1]["price"])), 10.5);
    EXPECT_EQ(bp::len(dict["asks"]), 0);
}

// Each byte that does not decode becomes one U+FFFD, while the valid multi-byte sequence after it
// decodes normally. The string is extracted as a wstring so code points can be compared.
TEST(PyDictFormsTest, BytesThatAreNotUtf8BecomeReplacementCharactersAndUtf8StaysAsItIs) {
    algo::KBar bar = sampleBar();
    bar.symbol = "\xff\xfe" "600000.CS \xe6\xb5\xa6";  // two stray bytes, then valid UTF-8 (U+6D66)
    const bp::object dict = API2Py::barToDict(bar);
    EXPECT_EQ(bp::extract<std::wstring>(dict["symbol"])(), L"\ufffd\ufffd600000.CS \u6d66");
}

}  // namespace

}  // namespace kolvex3test::py_dict_forms
