/*
 * Drives TteReader over hex inputs and checks each decoded value, the position it leaves, and the
 * exact exception text for absent, mismatched, oversized or cut-off fields. A head byte carries
 * the tag in its high nibble and the type in its low nibble. A high nibble of F means the tag
 * follows in the next byte. Each case builds a fresh reader from its own ExactInput, so no case
 * sees another's position, precision or misplaced-field count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TteSampleRecords.h"
#include "TteTestBytes.h"
#include "codec/TteException.h"
#include "codec/TteReader.h"
#include "codec/TteWriter.h"

using sdkzif::TteDecodeException;
using sdkzif::TteDecodeInvalidValue;
using sdkzif::TteDecodeMismatch;
using sdkzif::TteDecodeRequireNotExist;
using sdkzif::TteReader;
using tte_test::ExactInput;
using tte_test::hexBytes;
using tte_test::messageOf;

namespace
{

// Reads one value of type Value at the tag from the hex input.
template <typename Value>
Value readOne(const std::string& hex, uint8_t tag, Value initial = Value())
{
    ExactInput input(hexBytes(hex));
    TteReader reader = input.reader();
    Value value = initial;
    // The read is required, so an absent or mismatched field throws instead of returning initial.
    // The initial value lets a test see a zero-typed field overwrite it.
    reader.read(value, tag, true);
    return value;
}

// One failing read: hex is the input, steps run against a fresh reader, and expected is the exact
// exception text.
struct FailureCase
{
    const char* name;
    std::string hex;
    std::function<void(TteReader&)> steps;
    std::string expected;
};

template <typename Expected>
void expectFailures(const std::vector<FailureCase>& cases)
{
    for (const FailureCase& item : cases)
    {
        ExactInput input(hexBytes(item.hex));
        TteReader reader = input.reader();
        // messageOf supplies the text of the Expected exception raised by the steps. The case's
        // name is streamed after the check, so a failing case names itself.
        EXPECT_EQ(messageOf<Expected>([&] { item.steps(reader); }), item.expected) << item.name;
    }
}

// The fragment carries its own trailing space, so the joined copies stay separated byte by byte.
std::string repeatHex(const std::string& hex, int times)
{
    std::string all;
    for (int index = 0; index < times; ++index)
        all += hex;
    return all;
}

}  // namespace

TEST(TteReader, ReadsGoldenScalarsAndWidensNarrowForms)
{
    // Head 31 is tag 3, type 1 (two bytes), so 0x012C gives 300. In F1 the F puts tag 20 (0x14) in
    // the next byte.
    EXPECT_EQ(readOne<int32_t>("31 01 2C", 3), 300);
    EXPECT_EQ(readOne<int32_t>("F1 14 01 2C", 20), 300);
    // Type C is a zero field with no payload, and it overwrites the initial 77 with 0.
    EXPECT_EQ(readOne<int32_t>("2C", 2, 77), 0);
    // Type 0 is one signed byte, so FF widens to -1. Type 1 carries two, and FF FE is -2.
    EXPECT_EQ(readOne<int32_t>("00 FF", 0), -1);
    EXPECT_EQ(readOne<int32_t>("01 FF FE", 0), -2);
    EXPECT_EQ(readOne<int32_t>("F2 03 00 00 00 07", 3), 7);  // two-byte head: type 2, tag 3
    EXPECT_EQ(readOne<int64_t>("10 FF", 1), -1);
    // Type 3 carries eight big-endian bytes: 0x012A05F200 is 5000000000.
    EXPECT_EQ(readOne<int64_t>("03 00 00 00 01 2A 05 F2 00", 0), 5000000000LL);
    EXPECT_EQ(readOne<int64_t>("02 80 00 00 00", 0), -2147483648LL);
    // FC 14 is a two-byte head of the zero type at tag 20, so 'x' becomes 0.
    EXPECT_EQ(readOne<char>("FC 14", 20, 'x'), 0);
    EXPECT_EQ(readOne<char>("40 01", 4), 1);
    EXPECT_EQ(readOne<char>("40 02", 4), 2);  // a bool field: any byte but 0 is true
    // Type 6 is a string with a one-byte length. A length of 0 replaces "old" with an empty
    // string.
    EXPECT_EQ(readOne<std::string>("26 02 61 62", 2), "ab");
    EXPECT_EQ(readOne<std::string>("16 00", 1, "old"), "");
    // Type 5 is an eight-byte double and type 4 a four-byte float.
    EXPECT_EQ(readOne<double>("45 3F F8 00 00 00 00 00 00", 4), 1.5);
    EXPECT_EQ(readOne<double>("44 3F C0 00 00", 4), 1.5);  // a float field widens
    EXPECT_EQ(readOne<double>("4C", 4, 9.0), 0.0);
    EXPECT_EQ(readOne<float>("44 3F C0 00 00", 4), 1.5f);
    // Type D is a simple byte list: an inner head 00, then its length as an int8 field (00 03),
    // then the raw bytes.
    EXPECT_EQ(readOne<std::vector<char>>("2D 00 00 03 01 02 03", 2), (std::vector<char>{1, 2, 3}));
    // A length given by a zero field (0C) reads as empty and replaces {9}.
    EXPECT_EQ(readOne<std::vector<char>>("1D 00 0C", 1, {9}), std::vector<char>());
    EXPECT_EQ(readOne<std::vector<char>>("29 00 02 00 07 0C", 2), (std::vector<char>{7, 0}));  // as a Char list
}

TEST(TteReader, ReadsCompressedNumbersAndRaisesPrecision)
{
    // After head 3E (tag 3, type E), the next byte holds the precision in its high nibble and the
    // byte count in its low one. So 21 means precision 2 and one byte, and 0x7B = 123 becomes
    // 1.23.
    EXPECT_DOUBLE_EQ(readOne<double>("3E 21 7B", 3), 1.23);
    // The stored integer is signed: 0x85 is -123, giving -1.23.
    EXPECT_DOUBLE_EQ(readOne<double>("3E 21 85", 3), -1.23);
    EXPECT_DOUBLE_EQ(readOne<double>("3E 22 30 39", 3), 123.45);
    // Eight bytes 0xE8D4A51000 = 10^12 at precision 2 give 10^10.
    EXPECT_DOUBLE_EQ(readOne<double>("3E 28 00 00 00 E8 D4 A5 10 00", 3), 10000000000.0);
    // Precision 0 with four bytes: 0x000186A0 = 100000, left unscaled.
    EXPECT_DOUBLE_EQ(readOne<double>("3E 04 00 01 86 A0", 3), 100000.0);
    // 0x7FFF = 32767 at precision 2 gives 327.67.
    EXPECT_FLOAT_EQ(readOne<float>("3E 22 7F FF", 3), 327.67f);

    ExactInput zero(hexBytes("3E 20"));
    TteReader reader = zero.reader();
    double value = 5;
    // A zero-length compressed value reads as 0.0 but still raises the reader's precision to the 2
    // it carries.
    reader.read(value, 3, true);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(reader.getPrecision(), 2);

    // Within one record bracket the largest precision wins; the bracket restores the outer one.
    ExactInput mixed(hexBytes("0E 21 01 1E 41 01 2E 31 01"));
    TteReader record = mixed.reader();
    uint8_t recordPrecision = 255;
    record.beginRecord();
    double a = 0, b = 0, c = 0;
    record.read(a, 0, true);
    record.read(b, 1, true);
    record.read(c, 2, true);
    // The three fields carry precisions 2, 4 and 3 (0.01, 0.0001 and 0.001). endRecord hands back
    // the largest, 4, and the reader returns to the outer -1.
    record.endRecord(recordPrecision);
    EXPECT_EQ(recordPrecision, 4);
    EXPECT_EQ(record.getPrecision(), -1);
    EXPECT_DOUBLE_EQ(b, 0.0001);
}

TEST(TteReader, FieldSearchStepsOverSmallerTagsAndStopsAtLargerOrStructEnd)
{
    // Fields of tags 2 (int32), 3 (string) and 5 (int8).
    ExactInput input(hexBytes("21 01 2C 36 01 61 50 09"));
    {
        TteReader reader = input.reader();
        int32_t value = 0;
        // The search for tag 5 steps over the int16 at tag 2 and the string at tag 3 to reach the
        // int8 9.
        reader.read(value, 5, true);
        EXPECT_EQ(value, 9);
    }
    {
        TteReader reader = input.reader();
        int32_t value = 42;
        // No tag 4 exists. The search stops on the head of tag 5 without consuming it and leaves
        // 42.
        reader.read(value, 4, false);
        EXPECT_EQ(value, 42);
        EXPECT_EQ(reader.getPosition(), 6u);  // on the head of tag 5
        reader.read(value, 5, true);
        EXPECT_EQ(value, 9);
        reader.read(value, 4, false);  // smaller tag after a larger one: absent
        EXPECT_EQ(value, 9);
    }
    // A struct-end head whose tag equals the wanted tag ends the search.
    ExactInput structEnd(hexBytes("3B 30 01"));
    TteReader reader = structEnd.reader();
    char byte = 'k';
    // Head 3B is a struct end carrying tag 3. The search stops there without consuming it, so the
    // position stays 0.
    reader.read(byte, 3, false);
    EXPECT_EQ(byte, 'k');
    EXPECT_EQ(reader.getPosition(), 0u);
}

// Fields read past where no writer puts them are counted: a field a search stepped over (below
// the tag asked for), and a field left at the end of a record whose tag is not above the field
// before it (a repeated or a smaller tag). Fields with tags above the record's own, in ascending
// order, are a newer writer's: read past, not counted, at the top (readPastTrailingFields) as in
// a nested record (its close), and the known fields read intact.
TEST(TteReader, MisplacedFieldsAreCountedAndANewerWritersAreNot)
{
    // SampleItem asks tags 0 (id), 1 (name) and 2 (value); SampleRecord asks 0 to 17 and 20 (a
    // gap at 18 and 19), its item at 7; SampleNode asks 0 (value) and 1 (its children).
    enum class Read
    {
        Item,
        Record,
        Node
    };
    struct Case
    {
        const char* name;
        Read read;
        std::string hex;
        // The getMisplacedFields count expected once the record and readPastTrailingFields are
        // done.
        uint64_t misplaced;
    };
    // Example, the repeated last tag: 00 01 gives id 1, the first 2C is value at tag 2 as zero,
    // and the second 2C is not above tag 2, so it counts once.
    const std::vector<Case> cases = {
        {"a sound item", Read::Item, "00 01 16 01 61", 0},
        {"a newer int field above the last", Read::Item, "00 01 16 01 61 32 00 00 00 07", 0},
        {"newer fields ascending: a record, a list (their insides not judged)", Read::Item,
         "00 01 3A 00 05 0B 49 00 01 00 07", 0},
        {"a newer field with a two-byte head", Read::Item, "00 01 F2 1E 00 00 00 07", 0},
        {"a newer field after an absent last one", Read::Item, "00 01 5C", 0},
        {"a newer field in a nested record", Read::Record, "00 01 7A 00 01 50 07 0B", 0},
        {"a newer field after a last field that is a list of records", Read::Node, "19 00 01 0A 00 05 0B 20 07",
         0},
        {"a field below the one asked for, stepped over by the search", Read::Item, "00 01 00 02", 1},
        {"a gap tag, stepped over by the search", Read::Record, "00 01 F0 12 05", 1},
        {"a repeated last tag after the fields", Read::Item, "00 01 2C 2C", 1},
        {"trailing fields out of order", Read::Item, "00 01 40 01 30 01", 1},
        {"a stray struct end at the top", Read::Item, "00 01 0B", 1},
        {"a repeated tag in a nested record", Read::Record, "00 01 7A 00 01 00 02 0B", 1},
        {"a nested record's trailing field out of order", Read::Record, "00 01 7A 00 01 40 01 30 01 0B", 1},
        // The list's elements ask tag 0: after the list the record judges by its own tag 1.
        {"a field after a last list, not above the list's tag", Read::Node, "19 00 01 0A 00 05 0B 10 07", 1},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        ExactInput input(hexBytes(item.hex));
        TteReader reader = input.reader();
        switch (item.read)
        {
        case Read::Item:
        {
            tte_sample::SampleItem read;
            read.readFrom(reader);
            // Every case puts id 1 at tag 0, so the known field must read intact however the rest
            // is laid out.
            EXPECT_EQ(read.id, 1);
            break;
        }
        case Read::Record:
        {
            tte_sample::SampleRecord read;
            read.readFrom(reader);
            EXPECT_EQ(read.count, 1);
            break;
        }
        case Read::Node:
        {
            tte_sample::SampleNode read;
            read.readFrom(reader);
            ASSERT_EQ(read.children.size(), 1u);
            EXPECT_EQ(read.children[0].value, 5);
            break;
        }
        }
        // Reads past whatever follows the record, so the position reaches the end and the trailing
        // fields get judged.
        reader.readPastTrailingFields();
        EXPECT_EQ(reader.getPosition(), input.size);
        EXPECT_EQ(reader.getMisplacedFields(), item.misplaced);
    }
}

// A field cut off by the end: its value's skip leaves the position past the end (the whole
// read's check refuses that), its head's peek raises the overrun.
TEST(TteReader, ReadingPastACutOffTrailingFieldDoesNotEndAtTheEnd)
{
    ExactInput cutValue(hexBytes("00 01 36 05 61"));
    TteReader reader = cutValue.reader();
    tte_sample::SampleItem item;
    item.readFrom(reader);
    // The string at tag 3 claims 5 bytes but only one follows. Skipping it moves the position from
    // 4 to 9, past the 5-byte input, without throwing here.
    reader.readPastTrailingFields();
    EXPECT_EQ(reader.getPosition(), 9u);

    // F2 lacks its tag byte, so peeking the head itself overruns.
    ExactInput cutHead(hexBytes("00 01 F2"));
    TteReader headReader = cutHead.reader();
    item.readFrom(headReader);
    EXPECT_EQ(messageOf<TteDecodeException>([&] { headReader.readPastTrailingFields(); }),
              "buffer overflow when peekBuf, over 3.");
}

TEST(TteReader, FieldSearchFindsTwoByteHeadsAndStopsAtOneCutShort)
{
    // Tag 20 (int8 7), then tag 30 (zero), then a two-byte head missing its tag byte.
    ExactInput input(hexBytes("F0 14 07 FC 1E F0"));
    TteReader reader = input.reader();
    int32_t value = 0;
    // F0 14 07 is tag 20 holding the int8 7.
    reader.read(value, 20, true);
    EXPECT_EQ(value, 7);
    value = 5;
    reader.read(value, 25, false);  // a larger two-byte tag follows: absent, position kept
    EXPECT_EQ(value, 5);
    EXPECT_EQ(reader.getPosition(), 3u);
    // FC 1E is a zero field at tag 30, read from position 3.
    reader.read(value, 30, true);
    EXPECT_EQ(value, 0);
    reader.read(value, 40, false);  // the cut head ends the search
    EXPECT_EQ(value, 0);
    EXPECT_EQ(reader.getPosition(), 5u);
    // A required read turns the same cut head into a missing-field error, not an overrun.
    EXPECT_THROW(reader.read(value, 40, true), sdkzif::TteDecodeRequireNotExist);
}

TEST(TteReader, FieldSearchTurnsFailuresWhileSkippingIntoAbsence)
{
    struct Case
    {
        const char* name;
        std::string hex;
    };
    const Case cases[] = {
        {"two-byte head cut at the last byte", "F0"},
        {"lower field of the invalid type 15", "0F 50 01"},
        {"lower field overrunning the input", "07 FF FF FF FF 50 01"},
        {"lower simple list with a negative length", "0D 00 00 FF 50 01"},
        {"lower field nested deeper than allowed", repeatHex("0A ", 150)},
    };
    for (const Case& item : cases)
    {
        ExactInput input(hexBytes(item.hex));
        TteReader optional = input.reader();
        int32_t value = 11;
        // A failure while stepping over a lower field ends the search as absence, so the optional
        // read throws nothing and leaves 11.
        EXPECT_NO_THROW(optional.read(value, 5, false)) << item.name;
        EXPECT_EQ(value, 11) << item.name;
        TteReader required = input.reader();
        // The required read gives the same missing-field text in every case, whatever failed below
        // it.
        EXPECT_EQ(messageOf<TteDecodeRequireNotExist>([&] { required.read(value, 5, true); }),
                  "require field not exist, tag: 5 headType: 1, headTag: 1")
            << item.name;
    }
}

TEST(TteReader, SkipsEveryKindOfValue)
{
    // tag 0 map of 2 entries, tag 1 empty list, tag 2 nested record holding a nested record,
    // tag 3 simple list, tag 4 compressed, tag 5 long string, tag 6 double, then tag 7 = 0x2A.
    const std::string hex =
        "08 00 02 00 01 16 01 61 00 02 16 01 62 "
        "19 0C "
        "2A 0A 00 01 0B 10 05 0B "
        "3D 00 00 02 AA BB "
        "4E 22 30 39 "
        "57 00 00 00 02 63 64 "
        "65 00 00 00 00 00 00 00 00 "
        "70 2A";
    ExactInput input(hexBytes(hex));
    TteReader reader = input.reader();
    char value = 0;
    // Reading tag 7 makes the search skip each earlier kind in turn. Landing exactly at the end
    // shows each skip consumed the right byte count.
    reader.read(value, 7, true);
    EXPECT_EQ(value, 0x2A);
    EXPECT_EQ(reader.getPosition(), input.size);

    TteReader oneByOne = input.reader();
    for (int field = 0; field < 8; ++field)
        oneByOne.skipOneField();
    EXPECT_EQ(oneByOne.getPosition(), input.size);
}

TEST(TteReader, BoundsNestingAndRefusesNegativeSkipLengths)
{
    // 100 struct-begin heads then 100 struct ends: exactly the depth limit, so the skip passes.
    std::vector<char> deepButAllowed(100, 0x0A);
    deepButAllowed.insert(deepButAllowed.end(), 100, 0x0B);
    ExactInput allowed(deepButAllowed);
    TteReader reader = allowed.reader();
    EXPECT_NO_THROW(reader.skipOneField());
    EXPECT_EQ(reader.getPosition(), allowed.size);

    // One level more raises the nesting error before any struct end is reached.
    std::vector<char> tooDeep(101, 0x0A);
    tooDeep.insert(tooDeep.end(), 101, 0x0B);
    ExactInput deep(tooDeep);
    TteReader deepReader = deep.reader();
    EXPECT_EQ(messageOf<TteDecodeException>([&] { deepReader.skipOneField(); }), "nesting deeper than 100 levels.");

    // A run of list heads each announcing one element nests too.
    std::vector<char> lists;
    for (int level = 0; level < 5000; ++level)
    {
        // Each 09 00 01 is a list at tag 0 whose length field (tag 0, int8) is 1, so its one
        // element is the next list head.
        lists.push_back(0x09);
        lists.push_back(0x00);
        lists.push_back(0x01);
    }
    ExactInput listInput(lists);
    TteReader listReader = listInput.reader();
    EXPECT_EQ(messageOf<TteDecodeException>([&] { listReader.skipOneField(); }), "nesting deeper than 100 levels.");

    // The simple list's length field is the int8 -1, and skipping refuses it with
    // TteDecodeInvalidValue.
    ExactInput negative(hexBytes("0D 00 00 FF"));
    TteReader negativeReader = negative.reader();
    EXPECT_EQ(messageOf<TteDecodeInvalidValue>([&] { negativeReader.skipOneField(); }),
              "invalid simple list size when skip, size: -1.");
}

TEST(TteReader, ReportsAbsentRequiredFieldsWithEachReadsText)
{
    // Each read type words its missing-field text differently. An empty input, a larger tag (50
    // 01) and a struct end (0B) all count as absent. With 3D 00 the list head is found but its
    // length field is not, so that report names tag 0.
    expectFailures<TteDecodeRequireNotExist>({
        {"char", "", [](TteReader& r) { char v; r.read(v, 3, true); }, "require field not exist, tag: 3."},
        {"int32", "", [](TteReader& r) { int32_t v; r.read(v, 3, true); },
         "require field not exist, tag: 3 headType: 1, headTag: 1"},
        {"int64", "", [](TteReader& r) { int64_t v; r.read(v, 3, true); }, "require field not exist, tag: 3"},
        {"float", "50 01", [](TteReader& r) { float v; r.read(v, 3, true); }, "require field not exist, tag: 3"},
        {"double", "", [](TteReader& r) { double v; r.read(v, 3, true); }, "require field not exist, tag: 3"},
        {"string", "0B", [](TteReader& r) { std::string v; r.read(v, 0, true); }, "require field not exist, tag: 0"},
        {"byte block", "", [](TteReader& r) { std::vector<char> v; r.read(v, 3, true); },
         "require field not exist, tag: 3"},
        {"byte block count", "3D 00", [](TteReader& r) { std::vector<char> v; r.read(v, 3, true); },
         "require field not exist, tag: 0"},
    });
}

// Compressed long-lengths 3 and 15 are refused, while the passing cases use 0, 1, 2, 4 and 8. The
// precision in each message is the high nibble of the byte after the head.
TEST(TteReader, ReportsTypeMismatchesWithExactTexts)
{
    // The wording, the order of tag, type and headTag, and the final period all differ per read
    // method, so each text is matched exactly.
    expectFailures<TteDecodeMismatch>({
        {"char from int16", "31 00 01", [](TteReader& r) { char v; r.read(v, 3, true); },
         "read 'Char' type mismatch, tag: 3, headTag: 3, get type: 1."},
        {"int32 from int64", "13 00 00 00 00 00 00 00 01", [](TteReader& r) { int32_t v; r.read(v, 1, false); },
         "read 'Int32' type mismatch, tag: 1, get type: 3."},
        {"int64 from double", "15 00 00 00 00 00 00 00 00", [](TteReader& r) { int64_t v; r.read(v, 1, true); },
         "read 'Int64' type mismatch, tag: 1, headTag: 1, get type: 5."},
        {"float from double", "15 00 00 00 00 00 00 00 00", [](TteReader& r) { float v; r.read(v, 1, true); },
         "read 'Float' type mismatch, tag: 1, get type: 5, headTag: 1."},
        {"double from string", "16 00", [](TteReader& r) { double v; r.read(v, 1, true); },
         "read 'Double' type mismatch, tag: 1, get type: 6, headType: 1."},
        {"string from int8", "10 01", [](TteReader& r) { std::string v; r.read(v, 1, true); },
         "read 'string' type mismatch, tag: 1, get type: 0."},
        {"byte block from string", "16 00", [](TteReader& r) { std::vector<char> v; r.read(v, 1, true); },
         "type mismatch, tag: 1, type: 6"},
        {"byte block with zero inner head", "1D 0C", [](TteReader& r) { std::vector<char> v; r.read(v, 1, true); },
         "type mismatch, tag: 1, type: 13, 12, headTag: 1, hheadTag: 0"},
        {"skip of type 15", "0F", [](TteReader& r) { r.skipOneField(); }, "skipField with invalid type, type value:15."},
        {"skip of simple list with bad inner head", "0D 12", [](TteReader& r) { r.skipOneField(); },
         "skipField with invalid type, type value: 13, 2, headTag: 1."},
        {"compressed length 3", "5E 23 00 00 00", [](TteReader& r) { double v; r.read(v, 5, true); },
         "readDoubleCompress error, wrong long-length! Tag: 5, precision: 2, long-length: 3."},
        {"compressed float length 15", "FE C8 CF", [](TteReader& r) { float v; r.read(v, 200, true); },
         "readDoubleCompress error, wrong long-length! Tag: 200, precision: 12, long-length: 15."},
        {"cut at 63 characters", "FE C8 0E", [](TteReader& r) { char v; r.read(v, 200, true); },
         "read 'Char' type mismatch, tag: 200, headTag: 200, get type: 14"},
    });
}

TEST(TteReader, ReportsSizesAndOverrunsWithExactTexts)
{
    // The long string's length 0x06400001 = 104857601 is one over the limit and fails before any
    // bytes are read. The list sizes 9 and 127 exceed the bytes left, and -1 is negative.
    expectFailures<TteDecodeInvalidValue>({
        {"long string over the limit", "07 06 40 00 01", [](TteReader& r) { std::string v; r.read(v, 0, true); },
         "invalid string size, tag: 0, size: 104857601, headTag: 0"},
        {"char list longer than the input", "19 00 09", [](TteReader& r) { std::vector<char> v; r.read(v, 1, true); },
         "invalid size, tag: 1, type: 9, size: 9"},
        {"simple list longer than the input", "1D 00 00 7F", [](TteReader& r) { std::vector<char> v; r.read(v, 1, true); },
         "invalid size, tag: 1, type: 13, 0, size: 127"},
        {"negative simple list length", "1D 00 00 FF", [](TteReader& r) { std::vector<char> v; r.read(v, 1, true); },
         "invalid size, tag: 1, type: 13, 0, size: -1"},
    });
    // Exactly the limit passes the size test and then overruns.
    expectFailures<TteDecodeException>({
        {"long string of the limit", "07 06 40 00 00", [](TteReader& r) { std::string v; r.read(v, 0, true); },
         "buffer overflow when peekBuf, over 5."},
        {"short string length byte missing", "06", [](TteReader& r) { std::string v; r.read(v, 0, true); },
         "buffer overflow when peekBuf, over 1."},
        {"simple list bytes missing", "1D 00 00 03 01 02", [](TteReader& r) { std::vector<char> v; r.read(v, 1, true); },
         "buffer overflow when skip, over 6."},
        {"readBuf of 10 with 9 left", "00 01 02 03 04 05 06 07 08",
         [](TteReader& r) { char b[10]; r.readBuf(b, 10); }, "buffer overflow when skip, over 9."},
        {"peekBuf past the end", "00 01", [](TteReader& r) { char b[2]; r.peekBuf(b, 2, 1); },
         "buffer overflow when peekBuf, over 2."},
    });
}

TEST(TteReader, LeavesAbsentOptionalDestinationsUntouched)
{
    ExactInput input(hexBytes("F0 20 01"));
    TteReader reader = input.reader();
    std::string text = "keep";
    std::vector<char> block{1, 2};
    double number = 2.5;
    // Tag 32 (F0 20) lies above 3, 4 and 5, so each optional read stops at once and leaves both
    // its destination and the position untouched.
    reader.read(text, 3, false);
    reader.read(block, 4, false);
    reader.read(number, 5, false);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(block, (std::vector<char>{1, 2}));
    EXPECT_EQ(number, 2.5);
    EXPECT_EQ(reader.getPosition(), 0u);
}

TEST(TteReader, RawAccessCopiesWithoutOrWithMoving)
{
    ExactInput input(hexBytes("01 02 03 04"));
    TteReader reader = input.reader();
    char two[2];
    // peekBuf copies 2 bytes starting 1 ahead of the position without moving, giving 02 03.
    reader.peekBuf(two, 2, 1);
    EXPECT_EQ(two[0], 2);
    EXPECT_EQ(reader.getPosition(), 0u);
    // readBuf copies from the position and advances it, giving 01 02 and position 2.
    reader.readBuf(two, 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(reader.getPosition(), 2u);
}

TEST(TteReader, EveryPrefixOfAFieldFailsWithoutReadingPastTheEnd)
{
    struct Field
    {
        const char* hex;
        std::function<void(TteReader&)> read;
    };
    const Field fields[] = {
        {"F1 14 01 2C", [](TteReader& r) { int32_t v; r.read(v, 20, true); }},
        {"03 00 00 00 01 2A 05 F2 00", [](TteReader& r) { int64_t v; r.read(v, 0, true); }},
        {"F0 FF 01", [](TteReader& r) { char v; r.read(v, 255, true); }},
        {"45 3F F8 00 00 00 00 00 00", [](TteReader& r) { double v; r.read(v, 4, true); }},
        {"44 3F C0 00 00", [](TteReader& r) { float v; r.read(v, 4, true); }},
        {"3E 28 00 00 00 E8 D4 A5 10 00", [](TteReader& r) { double v; r.read(v, 3, true); }},
        {"3E 22 7F FF", [](TteReader& r) { float v; r.read(v, 3, true); }},
        {"26 02 61 62", [](TteReader& r) { std::string v; r.read(v, 2, true); }},
        {"07 00 00 00 03 61 62 63", [](TteReader& r) { std::string v; r.read(v, 0, true); }},
        {"2D 00 00 03 01 02 03", [](TteReader& r) { std::vector<char> v; r.read(v, 2, true); }},
        {"29 00 02 00 07 00 08", [](TteReader& r) { std::vector<char> v; r.read(v, 2, true); }},
    };
    for (const Field& field : fields)
    {
        const std::vector<char> whole = hexBytes(field.hex);
        // Cut 0 is the empty input. Every shorter prefix must throw some TteDecodeException
        // subtype, whether as absence or as overrun.
        for (std::size_t cut = 0; cut < whole.size(); ++cut)
        {
            ExactInput prefix(std::vector<char>(whole.begin(), whole.begin() + cut));
            TteReader reader = prefix.reader();
            EXPECT_THROW(field.read(reader), TteDecodeException) << field.hex << " cut at " << cut;
        }
        ExactInput complete(whole);
        TteReader reader = complete.reader();
        // The whole field must read without error and end exactly after its last byte.
        EXPECT_NO_THROW(field.read(reader)) << field.hex;
        EXPECT_EQ(reader.getPosition(), whole.size()) << field.hex;
    }
}
