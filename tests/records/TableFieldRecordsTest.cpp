// Table field records: the descriptor's JSON readers, the table and row helpers, byte forms.
#include <gtest/gtest.h>

#include "records/FieldFrameHelper.h"
#include "records/TableFieldHelper.h"
#include "records/algo/FieldValue.h"
#include "records/algo/TableFieldInfo.h"
#include "records/algo/TableInfo.h"
#include "support/RecordBytes.h"
#include "support/TableColumn.h"
#include "util/TC_AutoPtrNull_Exception.h"
#include "util/TC_Json.h"
#include "util/TC_Json_Exception.h"

namespace {

using kolvex3test::tableColumn;
using ryn::test::decodeHex;
using ryn::test::encodeHex;

// Parses the text and reads it into a fresh descriptor. Parse and read exceptions propagate to the
// caller.
algo::TableFieldInfo descriptorOf(const std::string& text) {
    algo::TableFieldInfo descriptor;
    descriptor.readFromJson(sdkzif::TC_Json::parse(text));
    return descriptor;
}

// Returns the message of a `TC_Json_Exception`, or a marker text when nothing is thrown.
// Exceptions of other types are not caught here.
std::string jsonFailure(const std::string& text) {
    try {
        descriptorOf(text);
    } catch (const sdkzif::TC_Json_Exception& failure) {
        return failure.what();
    }
    return "<no exception>";
}

TEST(TableFieldDescriptor, ReadsColumnsAndLeavesTheRestEmpty) {
    const algo::TableFieldInfo descriptor = descriptorOf(
        R"({"fieldInfo": [{"index": 0, "type": 2, "name": "a"}, {"index": 1, "type": 3, "name": "b"}]})");
    ASSERT_EQ(descriptor.fieldInfo.size(), 2u);
    EXPECT_EQ(descriptor.fieldInfo[1].index, 1);
    EXPECT_EQ(descriptor.fieldInfo[1].type, 3);
    EXPECT_EQ(descriptor.fieldInfo[1].name, "b");
    // Keys missing from the JSON leave their fields at their defaults: empty lists and empty
    // strings.
    EXPECT_TRUE(descriptor.tableInfo.empty());
    EXPECT_EQ(descriptor.syncSql, "");
    EXPECT_EQ(descriptor.loadSql, "");
    EXPECT_EQ(descriptor.storage, "");
}

TEST(TableFieldDescriptor, WrongKindsAndNulls) {
    algo::TableFieldInfo descriptor;
    descriptor.fieldInfo.resize(2);
    // A `fieldInfo` of the wrong kind is ignored, and the two existing elements stay. The other
    // keys are still read.
    descriptor.readFromJson(sdkzif::TC_Json::parse(R"({"fieldInfo": 5, "syncSql": "x"})"));
    EXPECT_EQ(descriptor.fieldInfo.size(), 2u);
    EXPECT_EQ(descriptor.syncSql, "x");
    // A root that is not an object is rejected, and the message carries the JSON value's kind
    // code.
    EXPECT_EQ(jsonFailure("[1]"), "read 'struct' type mismatch, get type: 3.");
    EXPECT_EQ(jsonFailure("null"), "read 'struct' type mismatch, get type: 0.");
    // An element of the wrong kind inside the list is rejected with the same kind of message.
    EXPECT_EQ(jsonFailure(R"({"fieldInfo": [7]})"), "read 'struct' type mismatch, get type: 1.");
    // A null element throws a different exception type than a kind mismatch.
    EXPECT_THROW(descriptorOf(R"({"fieldInfo": [null]})"), sdkzif::TC_AutoPtrNull_Exception);
}

TEST(TableFieldDescriptor, NumbersAreTruncated) {
    const algo::TableFieldInfo descriptor = descriptorOf(
        R"({"fieldInfo": [{"index": 2.9}, {"index": -2.9}, {"index": "3"}, {"index": 1e12}],
            "tableInfo": [{"type": 4, "flags": 257, "name": "t", "handler": "h"}]})");
    ASSERT_EQ(descriptor.fieldInfo.size(), 4u);
    // Numbers are truncated toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    EXPECT_EQ(descriptor.fieldInfo[0].index, 2);
    EXPECT_EQ(descriptor.fieldInfo[1].index, -2);
    // A string where a number is expected gives 0, not the parsed value of the string.
    EXPECT_EQ(descriptor.fieldInfo[2].index, 0);
    // 1e12 is clamped to the largest int32 value.
    EXPECT_EQ(descriptor.fieldInfo[3].index, 2147483647);
    ASSERT_EQ(descriptor.tableInfo.size(), 1u);
    EXPECT_EQ(descriptor.tableInfo[0].type, 4);
    // Only the low byte of `flags` is kept: 257 becomes 1.
    EXPECT_EQ(descriptor.tableInfo[0].flags, 1);
    EXPECT_EQ(descriptor.tableInfo[0].handler, "h");
}

TEST(TableFieldDescriptor, ElementsKeepTheTypeTheyHadWhenTheKeyIsMissing) {
    algo::TableFieldInfo descriptor = descriptorOf(R"({"fieldInfo": [{"type": 2}], "tableInfo": [{"type": 5}]})");
    // The second read reuses the elements from the first read. A key missing from an element keeps
    // that element's earlier value instead of resetting it.
    descriptor.readFromJson(sdkzif::TC_Json::parse(R"({"fieldInfo": [{"name": "x"}], "tableInfo": [{}]})"));
    EXPECT_EQ(descriptor.fieldInfo[0].type, 2);
    EXPECT_EQ(descriptor.fieldInfo[0].name, "x");
    EXPECT_EQ(descriptor.tableInfo[0].type, 5);
}

TEST(TableFieldHelper, FindsColumnsByNameAndNumber) {
    algo::TableField table;
    table.fieldInfo = {tableColumn(9, 9, "old")};
    // The helper replaces the table's columns with the given ones, so the "old" column is no
    // longer found.
    ryn::TableFieldHelper helper(table, {tableColumn(4, 1, "a"), tableColumn(7, 3, "b")});
    EXPECT_EQ(table.fieldInfo.size(), 2u);
    EXPECT_EQ(helper.getFieldIndex("b"), 7);
    // Name lookup is case-sensitive, and a name that is not found gives -1.
    EXPECT_EQ(helper.getFieldIndex("B"), -1);
    EXPECT_EQ(helper.getFieldIndex("old"), -1);
    EXPECT_EQ(helper.getFieldType(7), 3);
    // Type lookup is by column number, not by position in the list. A number that is not found
    // gives 0.
    EXPECT_EQ(helper.getFieldType(0), 0);
    algo::TableField empty;
    // A helper on an empty table with no columns also answers 0.
    EXPECT_EQ(ryn::TableFieldHelper(empty, {}).getFieldType(0), 0);
}

TEST(TableFieldHelper, RowsStayOrderedByDateAndSecondKey) {
    algo::TableField table;
    ryn::TableFieldHelper helper(table, {});
    const int32_t rows[][3] = {{3, 1, 1}, {2, 5, 2}, {3, 0, 3}, {3, 1, 4}};
    for (const auto& row : rows) {
        algo::FieldFrame frame;
        frame.tradeDate = row[0];
        frame.subKey = row[1];
        frame.stamp = row[2];
        // Each frame is inserted in order of `tradeDate` first and then `subKey`.
        helper.addFieldFrame(frame);
    }
    ASSERT_EQ(table.frames.size(), 4u);
    const int32_t expected[][3] = {{2, 5, 2}, {3, 0, 3}, {3, 1, 1}, {3, 1, 4}};
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(table.frames[index].tradeDate, expected[index][0]) << index;
        EXPECT_EQ(table.frames[index].subKey, expected[index][1]) << index;
        // The expected order shows that frames with equal keys keep their insertion order: stamp 1
        // stays before stamp 4.
        EXPECT_EQ(table.frames[index].stamp, expected[index][2]) << index;
    }
}

TEST(FieldFrameHelper, ColumnsOutsideTheRowAreAbsent) {
    algo::FieldFrame row;
    row.values.resize(2);
    row.values[1].stringValues = {"x"};
    const ryn::FieldFrameHelper helper(row);
    ASSERT_NE(helper.getFieldValue(1), nullptr);
    EXPECT_EQ(helper.getFieldValue(1)->stringValues, std::vector<std::string>{"x"});
    // The helper returns a pointer into the row's own values, not a copy.
    EXPECT_EQ(helper.getFieldValue(1), &row.values[1]);
    EXPECT_EQ(helper.getFieldValue(2), nullptr);
    // Numbers outside the range [0, size) give null, including negative numbers.
    EXPECT_EQ(helper.getFieldValue(-1), nullptr);
}

TEST(TableFieldRecords, ByteForms) {
    EXPECT_EQ(encodeHex(algo::FieldInfo()), "1C");
    EXPECT_EQ(encodeHex(algo::FieldFrame()), "");
    EXPECT_EQ(encodeHex(algo::FieldValue()), "");
    EXPECT_EQ(encodeHex(algo::TableField()), "");
    // A tag-0 field is skipped; only the three lists are read.
    const algo::FieldValue cell = decodeHex<algo::FieldValue>("00 07 29 00 01 00 05");
    // Only the integer list gets an element from these bytes.
    EXPECT_EQ(cell.intValues, std::vector<int32_t>{5});
}

}  // namespace
