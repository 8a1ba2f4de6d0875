#include <gtest/gtest.h>

#include "TteSampleRecords.h"
#include "TteTestBytes.h"
#include "codec/TteException.h"

using sdkzif::TteDecodeException;
using sdkzif::TteDecodeMismatch;
using sdkzif::TteDecodeRequireNotExist;
using sdkzif::TteReader;
using sdkzif::TteWriter;
using tte_sample::SampleItem;
using tte_sample::SampleNode;
using tte_sample::SampleRecord;
using tte_test::encodeHex;
using tte_test::ExactInput;
using tte_test::hexBytes;
using tte_test::messageOf;

namespace kolvex3test::tte_nested_record
{
namespace
{

// A record whose fields are an optional nested item at tag 1 and an int at tag 2.
struct Holder : sdkzif::TteStructBase
{
    SampleItem item;
    int32_t after = 0;
    bool itemRequired = false;

    void readFrom(TteReader& reader)
    {
        after = 0;
        reader.beginRecord();
        reader.read(item, 1, itemRequired);
        reader.read(after, 2, false);
        reader.endRecord(precision);
    }
    void writeTo(TteWriter& writer) const
    {
        writer.beginRecord(precision);
        writer.write(item, 1);
        if (after != 0)
            writer.write(after, 2);
        writer.endRecord();
    }
};

SampleItem itemOf(int32_t id, const std::string& name = "", double value = 0, uint8_t precision = 255)
{
    SampleItem item;
    item.id = id;
    item.name = name;
    item.value = value;
    item.precision = precision;
    return item;
}

}  // namespace

TEST(TteNestedRecord, WritesStructHeadsAroundTheRecordsFields)
{
    EXPECT_EQ(encodeHex([](TteWriter& w) { w.write(itemOf(5), 1); }), "1A 00 05 0B");
    EXPECT_EQ(encodeHex([](TteWriter& w) { w.write(itemOf(5), 20); }), "FA 14 00 05 0B");
    // A nested record's own precision holds inside it; the enclosing one comes back after it.
    const SampleItem plain = itemOf(1, "", 1.5, 255);
    EXPECT_EQ(encodeHex([&](TteWriter& w) {
                  w.beginRecord(2);
                  w.write(plain, 1);
                  w.write(1.5, 3);
                  w.endRecord();
              }),
              "1A 00 01 25 3F F8 00 00 00 00 00 00 0B 3E 22 00 96");
}

TEST(TteNestedRecord, ReadsNestedRecordAndGoesOnWithTheEnclosingFields)
{
    // Nested item {id 7, unknown tag 5 holding a nested struct, unknown tag 6} then after = 9.
    ExactInput input(hexBytes("1A 00 07 5A 00 01 0B 60 03 0B 20 09"));
    TteReader reader = input.reader();
    Holder holder;
    holder.readFrom(reader);
    EXPECT_EQ(holder.item.id, 7);
    EXPECT_EQ(holder.after, 9);
    EXPECT_EQ(reader.getPosition(), input.size);
    EXPECT_EQ(reader.getPrecision(), -1);
}

TEST(TteNestedRecord, AbsentOptionalRecordKeepsEverythingIncludingPrecision)
{
    ExactInput input(hexBytes("20 09"));
    TteReader reader = input.reader();
    Holder holder;
    holder.item = itemOf(3, "x", 2.5, 4);
    holder.readFrom(reader);
    EXPECT_EQ(holder.item, itemOf(3, "x", 2.5));
    EXPECT_EQ(holder.item.precision, 4);
    EXPECT_EQ(holder.after, 9);

    ExactInput endOnly(hexBytes("1B"));  // struct end carrying the wanted tag
    TteReader endReader = endOnly.reader();
    SampleItem item = itemOf(8);
    endReader.read(item, 1, false);
    EXPECT_EQ(item.id, 8);
    EXPECT_EQ(endReader.getPosition(), 0u);
}

TEST(TteNestedRecord, ReportsMismatchAbsenceAndOverrunWithExactTexts)
{
    struct Case
    {
        const char* name;
        const char* hex;
        uint8_t tag;
        bool required;
        std::string expected;
    };
    const Case mismatches[] = {
        {"list at tag 3", "39 0C", 3, false, "read 'struct' type mismatch, tag: 3, get type: 9, headTag: 3."},
        {"simple list at tag 12 (cut)", "CD 00 0C", 12, true,
         "read 'struct' type mismatch, tag: 12, get type: 13, headTag: 12"},
        {"map at tag 12 (63 kept)", "C8 0C", 12, false, "read 'struct' type mismatch, tag: 12, get type: 8, headTag: 12."},
    };
    for (const Case& item : mismatches)
    {
        ExactInput input(hexBytes(item.hex));
        TteReader reader = input.reader();
        SampleItem record;
        EXPECT_EQ(messageOf<TteDecodeMismatch>([&] { reader.read(record, item.tag, item.required); }), item.expected)
            << item.name;
    }

    ExactInput larger(hexBytes("30 01"));
    TteReader reader = larger.reader();
    SampleItem record;
    EXPECT_EQ(messageOf<TteDecodeRequireNotExist>([&] { reader.read(record, 2, true); }),
              "require field not exist, tag: 2");
    EXPECT_EQ(reader.getPosition(), 0u);

    // A failure inside the nested record passes through unchanged: its required id is missing.
    ExactInput empty(hexBytes("1A 0B"));
    TteReader emptyReader = empty.reader();
    EXPECT_EQ(messageOf<TteDecodeRequireNotExist>([&] { emptyReader.read(record, 1, true); }),
              "require field not exist, tag: 0 headType: 1, headTag: 1");

    // The data ends after the nested record's last field, before its struct end.
    ExactInput unterminated(hexBytes("1A 00 05"));
    TteReader cutReader = unterminated.reader();
    EXPECT_EQ(messageOf<TteDecodeException>([&] { cutReader.read(record, 1, true); }),
              "buffer overflow when peekBuf, over 3.");
    EXPECT_EQ(record.id, 5);
}

TEST(TteNestedRecord, EmptyNestedRecordConsumesItsStructEnd)
{
    ExactInput input(hexBytes("0A 0B 10 04"));
    TteReader reader = input.reader();
    SampleNode node;
    node.value = 6;
    reader.read(node, 0, true);
    EXPECT_EQ(node.value, 0);  // its own reset
    EXPECT_EQ(reader.getPosition(), 2u);
}

TEST(TteNestedRecord, EachRecordKeepsThePrecisionOfItsOwnCompressedFields)
{
    // Enclosing holder without compressed numbers; its item holds value 1.23 compressed at 2.
    ExactInput input(hexBytes("1A 00 01 2E 21 7B 0B 20 09"));
    TteReader reader = input.reader();
    Holder holder;
    holder.readFrom(reader);
    EXPECT_EQ(holder.item.precision, 2);
    EXPECT_EQ(holder.precision, 255);
    EXPECT_DOUBLE_EQ(holder.item.value, 1.23);
    // Written again, the item's double keeps its compressed form.
    EXPECT_EQ(encodeHex([&](TteWriter& w) { holder.writeTo(w); }), "1A 00 01 2E 21 7B 0B 20 09");
}

TEST(TteNestedRecord, RefusesNestingDeeperThanTheCap)
{
    auto chain = [](int depth) {
        // depth nested nodes, each the only child of the previous one.
        std::string hex;
        for (int level = 0; level < depth; ++level)
            hex += "19 00 01 0A ";
        for (int level = 0; level < depth; ++level)
            hex += "0B ";
        return hexBytes(hex);
    };
    // Top node (not counted) + a list level and a record level per child.
    ExactInput allowed(chain(49));
    TteReader allowedReader = allowed.reader();
    SampleNode root;
    EXPECT_NO_THROW(root.readFrom(allowedReader));
    int depth = 0;
    for (const SampleNode* node = &root; !node->children.empty(); node = &node->children[0])
        ++depth;
    EXPECT_EQ(depth, 49);

    ExactInput tooDeep(chain(51));
    TteReader deepReader = tooDeep.reader();
    SampleNode deepRoot;
    EXPECT_EQ(messageOf<TteDecodeException>([&] { deepRoot.readFrom(deepReader); }), "nesting deeper than 100 levels.");
}

}  // namespace kolvex3test::tte_nested_record
