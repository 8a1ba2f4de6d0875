// Series, season and table field values turned into Python results (nested and numpy column
// forms), checked by Python assertions in an embedded interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/StrategyException.h"
#include "support/EmbeddedPython.h"
#include "support/TableColumn.h"
#include "wrapper_python/SeriesFieldForms.h"
#include "wrapper_python/TableFieldForms.h"

namespace {

namespace bp = boost::python;
using kolvex3test::tableColumn;

// Stands for a missing value; depending on the field and the form it comes out as NaN, None, False
// or the int32 minimum.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// gtest sets this environment up before the first test, so every expectPython call below runs in
// an interpreter that is already started.
const ::testing::Environment* const embeddedPython =
    ::testing::AddGlobalTestEnvironment(new kolvex3test::EmbeddedPythonEnvironment);

using kolvex3test::expectPython;

// Values chosen for the edge cases: 10.123456789 and 1e-7 for rounding, 0.5 and 1e-7 for flag
// truthiness, NaN for missing status fields and 3.9 for a non-integer status.
API2Py::SymbolFieldValues oneDayValues() {
    return {{"600000.CS", {{"CLOSE", 10.123456789}, {"TRADE_STA", 0.5}, {"LIST_STA", kNaN}, {"ST_STA", kNaN}}},
            {"000001.CS", {{"CLOSE", 1e-7}, {"TRADE_STA", 1e-7}, {"LIST_STA", 3.9}, {"ST_STA", 0.0}}}};
}

TEST(FieldFormsTest, OneDayNestedFormRoundsToSixDecimalsAndTypesTheStatusFields) {
    // Nested form: symbols sorted; CLOSE rounded to six decimals (10.123456789 → 10.123457, 1e-7 →
    // 0.0); TRADE_STA gives True for both 0.5 and 1e-7; a missing ST_STA gives False; LIST_STA
    // becomes an int truncated from 3.9 to 3 but stays a float NaN when missing.
    expectPython(API2Py::oneDayFieldsToPython(oneDayValues(), 20200102, false), R"(
row = result["600000.CS"]
assert list(result) == ["000001.CS", "600000.CS"]
assert row["CLOSE"] == 10.123457 and row["TRADE_STA"] is True and row["ST_STA"] is False
assert isinstance(row["LIST_STA"], float) and math.isnan(row["LIST_STA"])
other = result["000001.CS"]
assert other["CLOSE"] == 0.0 and other["TRADE_STA"] is True and other["LIST_STA"] == 3 and type(other["LIST_STA"]) is int
)");
}

TEST(FieldFormsTest, OneDayColumnFormKeepsNumbersAndTypesItsColumns) {
    // Column form: tradeDate and symbol lead; CLOSE keeps full precision; TRADE_STA maps 1e-7 to
    // False and 0.5 to True; a missing LIST_STA becomes the int32 minimum, -2147483648.
    expectPython(API2Py::oneDayFieldsToPython(oneDayValues(), 20200102, true), R"(
assert list(result)[:2] == ["tradeDate", "symbol"]
assert result["tradeDate"].dtype == np.int32 and result["tradeDate"].tolist() == [20200102, 20200102]
assert result["symbol"].dtype.kind == "U" and result["symbol"].tolist() == ["000001.CS", "600000.CS"]
assert result["CLOSE"].dtype == np.float64 and result["CLOSE"].tolist() == [1e-7, 10.123456789]
assert result["TRADE_STA"].dtype == np.bool_ and result["TRADE_STA"].tolist() == [False, True]
assert result["ST_STA"].tolist() == [False, False]
assert result["LIST_STA"].dtype == np.int32 and result["LIST_STA"].tolist() == [3, -2147483648]
)");
}

TEST(FieldFormsTest, SeveralDaysFormsRoundToFourDecimalsAndTruncateFlags) {
    // Day two carries LIST_STA 1e12, far outside int32, and day one has no LIST_STA at all.
    const API2Py::DateFieldValues values = {{20200102, {{"CLOSE", 10.123456789}, {"TRADE_STA", 0.5}}},
                                            {20200103, {{"CLOSE", -2.00005}, {"TRADE_STA", 1.0}, {"LIST_STA", 1e12}}}};
    // Nested form keyed by date: four decimals (10.123456789 → 10.1235, -2.00005 → -2.0001), True
    // for a TRADE_STA of 0.5, and 1e12 mapped to the int32 minimum.
    expectPython(API2Py::severalDaysFieldsToPython(values, "600000.CS", false), R"(
assert list(result) == [20200102, 20200103]
assert result[20200102]["CLOSE"] == 10.1235 and result[20200102]["TRADE_STA"] is True
assert result[20200103]["CLOSE"] == -2.0001 and result[20200103]["LIST_STA"] == -2147483648
)");
    // Column form keeps raw doubles and truncates flags, so 0.5 gives False and 1.0 gives True;
    // rows run in date order with the symbol repeated on each.
    expectPython(API2Py::severalDaysFieldsToPython(values, "600000.CS", true), R"(
assert result["tradeDate"].tolist() == [20200102, 20200103]
assert result["symbol"].tolist() == ["600000.CS", "600000.CS"]
assert result["CLOSE"].tolist() == [10.123456789, -2.00005]
assert result["TRADE_STA"].tolist() == [False, True]
# The first day has no LIST_STA: the column is padded so that it lines up with the dates.
assert result["LIST_STA"].tolist() == [-2147483648, -2147483648]
)");
}

TEST(FieldFormsTest, AFieldMissingFromOneRowIsPaddedWithNaN) {
    // B.HK has no PE, so its PE cell is padded with NaN and the column stays as long as the symbol
    // column.
    const API2Py::SymbolFieldValues values = {{"A.CS", {{"CLOSE", 1.0}, {"PE", 7.0}}}, {"B.HK", {{"CLOSE", 2.0}}}};
    expectPython(API2Py::oneDayFieldsToPython(values, 20200102, true), R"(
assert len(result["PE"]) == 2 and result["PE"][0] == 7.0 and math.isnan(result["PE"][1])
)");
}

TEST(FieldFormsTest, SeasonFieldsCarryTheirReportDates) {
    // Each season value is a (value, report date) pair; NaN with -1 is the missing case here.
    const API2Py::SeasonFieldValues values = {{"600000.CS", {{"EPS", {0.123456, 20191231}}, {"ROE", {kNaN, -1}}}},
                                              {"000001.CS", {{"EPS", {kNaN, -1}}, {"ROE", {kNaN, -1}}}}};
    // Nested form rounds the value to four decimals (0.123456 → 0.1235), turns NaN into None and
    // keeps the report date as given.
    expectPython(API2Py::seasonFieldsToPython(values, 20200102, false), R"(
assert result["600000.CS"]["EPS"] == {"value": 0.1235, "reportdate": 20191231}
assert result["000001.CS"]["EPS"] == {"value": None, "reportdate": -1}
)");
    // Column form adds one reportdate column after the field columns, -1 for 000001.CS and
    // 20191231 for 600000.CS, and its values keep full precision.
    expectPython(API2Py::seasonFieldsToPython(values, 20200102, true), R"(
assert list(result) == ["tradeDate", "symbol", "EPS", "ROE", "reportdate"]
assert result["reportdate"].dtype == np.int32 and result["reportdate"].tolist() == [-1, 20191231]
assert result["EPS"][1] == 0.123456
)");
    // With no symbols the column form is an empty dict, not a dict of empty columns.
    expectPython(API2Py::seasonFieldsToPython({}, 20200102, true), "assert result == {}");
}

// One table row with three cells in column order: a list of ints, one double and one string, so a
// single cell can hold several values.
algo::FieldFrame row(int32_t tradeDate, const std::vector<int32_t>& ints, double number, const std::string& text) {
    algo::FieldFrame frame;
    frame.tradeDate = tradeDate;
    frame.values.resize(3);
    frame.values[0].intValues = ints;
    frame.values[1].doubleValues = {number};
    frame.values[2].stringValues = {text};
    return frame;
}

// A table with RANK, RATIO and HOLDER columns, typed int, double and string as the dtype checks
// below show, and two rows, the first holding three ranks.
struct TableFixture {
    algo::TableFieldInfo info;
    algo::TableField table;
    TableFixture() {
        info.fieldInfo = {tableColumn(0, 1, "RANK"), tableColumn(1, 2, "RATIO"), tableColumn(2, 3, "HOLDER")};
        table.frames = {row(20200102, {1, 2, 3}, 0.5, "alpha"), row(20200103, {4}, 0.25, "beta")};
    }
};

TEST(FieldFormsTest, TableCellsContributeEveryValueAndTheirRowDates) {
    const TableFixture fixture;
    bp::list columns;
    columns.append("RANK");
    // Nested form with a column filter flattens each cell: the first row's three ranks each repeat
    // that row's date, giving four entries from two rows.
    expectPython(API2Py::tableFieldToPython(fixture.info, fixture.table, columns, false), R"(
assert result == {"tradeDate": [20200102, 20200102, 20200102, 20200103], "RANK": [1, 2, 3, 4]}
)");
    // An empty column list selects every column; the numpy form has tradeDate once per row and
    // keeps the table's column order.
    expectPython(API2Py::tableFieldToPython(fixture.info, fixture.table, bp::list(), true), R"(
assert list(result) == ["tradeDate", "RANK", "RATIO", "HOLDER"]
assert result["tradeDate"].dtype == np.int32 and result["tradeDate"].tolist() == [20200102, 20200103]
assert result["RANK"].dtype == np.int32 and result["RATIO"].dtype == np.float64
assert result["HOLDER"].tolist() == ["alpha", "beta"]
)");
}

TEST(FieldFormsTest, TableRefusesUnknownColumnsAndAnswersEmptyWithoutRows) {
    TableFixture fixture;
    bp::list columns;
    columns.append("NOPE");
    // A column name missing from the table info is refused with an exception naming it.
    try {
        API2Py::tableFieldToPython(fixture.info, fixture.table, columns, false);
        ADD_FAILURE() << "no error";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "not found the section: NOPE");
    }
    // A column type of 7, which the forms do not handle, fails the call even with no column
    // filter.
    fixture.info.fieldInfo[0].type = 7;
    try {
        API2Py::tableFieldToPython(fixture.info, fixture.table, bp::list(), true);
        ADD_FAILURE() << "no error";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "unsupported data type.");
    }
    // Without rows the numpy form answers an empty list and the nested form an empty dict.
    fixture.table.frames.clear();
    expectPython(API2Py::tableFieldToPython(fixture.info, fixture.table, bp::list(), true), "assert result == []");
    expectPython(API2Py::tableFieldToPython(fixture.info, fixture.table, bp::list(), false), "assert result == {}");
}

}  // namespace
