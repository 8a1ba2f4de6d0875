/*
 * Checks the bytes TteWriter produces against golden hex vectors and pins the rules those vectors
 * follow. Each value starts with a head byte that holds the tag in its high nibble and the type in
 * its low nibble. From tag 15 up, the high nibble is F and the tag follows in its own byte.
 * Integers take the narrowest of 1, 2, 4 or 8 bytes. Under a precision of 0 to 15, a double or
 * float becomes a scaled integer when it has one. Further tests cover buffer growth, reuse of a
 * writer, nested record precisions and a round trip through TteReader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "TteTestBytes.h"
#include "codec/TteException.h"
#include "codec/TteWriter.h"

using sdkzif::TteWriter;
using tte_test::encodeHex;

namespace
{

// One golden vector: the steps run on a new writer set to precision, and their bytes must match
// expected, written in the spaced uppercase hex that hexOf prints.
struct WriteCase
{
    const char* name;
    std::function<void(TteWriter&)> steps;
    const char* expected;
    // No precision by default, so floating values are written plain unless a case names a
    // precision.
    uint8_t precision = sdkzif::kTteNoPrecision;
};

std::string repeated(char letter, std::size_t count)
{
    return std::string(count, letter);
}

}  // namespace

TEST(TteWriter, WritesGoldenBytesOfScalarsStringsAndBlocks)
{
    // In 31 01 2C the head 31 is tag 3, type 1, and 01 2C is 300 in two big-endian bytes. An int32
    // of 0 needs no payload and becomes the bare head 2C, type C. Doubles and floats keep their
    // big-endian IEEE bytes. A byte block is its head, a 00 byte, its length as an int at tag 0
    // (00 03, or 0C when the length is 0), then the bytes.
    const std::vector<WriteCase> cases = {
        {"int32 300 at tag 3", [](TteWriter& w) { w.write(int32_t(300), 3); }, "31 01 2C"},
        {"int32 300 at tag 20", [](TteWriter& w) { w.write(int32_t(300), 20); }, "F1 14 01 2C"},
        {"int32 0 at tag 2", [](TteWriter& w) { w.write(int32_t(0), 2); }, "2C"},
        {"int64 -1 at tag 1", [](TteWriter& w) { w.write(int64_t(-1), 1); }, "10 FF"},
        {"int64 5e9 at tag 0", [](TteWriter& w) { w.write(int64_t(5000000000LL), 0); }, "03 00 00 00 01 2A 05 F2 00"},
        {"char 0 at tag 20", [](TteWriter& w) { w.write(char(0), 20); }, "FC 14"},
        {"bool true at tag 4", [](TteWriter& w) { w.write(char(1), 4); }, "40 01"},
        {"string ab at tag 2", [](TteWriter& w) { w.write(std::string("ab"), 2); }, "26 02 61 62"},
        {"empty string at tag 1", [](TteWriter& w) { w.write(std::string(), 1); }, "16 00"},
        {"double 1.5 at tag 4", [](TteWriter& w) { w.write(1.5, 4); }, "45 3F F8 00 00 00 00 00 00"},
        {"double 0 is plain", [](TteWriter& w) { w.write(0.0, 0); }, "05 00 00 00 00 00 00 00 00"},
        {"float 1.5 at tag 4", [](TteWriter& w) { w.write(1.5f, 4); }, "44 3F C0 00 00"},
        {"byte block at tag 2", [](TteWriter& w) { w.write(std::vector<char>{1, 2, 3}, 2); }, "2D 00 00 03 01 02 03"},
        {"empty byte block at tag 1", [](TteWriter& w) { w.write(std::vector<char>(), 1); }, "1D 00 0C"},
        {"record of int, string, double",
         [](TteWriter& w) {
             // No record framing is written: the three fields follow one another in call order,
             // each with its own head.
             w.write(int32_t(5), 0);
             w.write(std::string("ab"), 1);
             w.write(1.5, 2);
         },
         "00 05 16 02 61 62 25 3F F8 00 00 00 00 00 00"},
        // Head forms.
        {"head at tag 0", [](TteWriter& w) { w.write(char(1), 0); }, "00 01"},
        {"head at tag 14", [](TteWriter& w) { w.write(char(1), 14); }, "E0 01"},
        {"head at tag 15", [](TteWriter& w) { w.write(char(1), 15); }, "F0 0F 01"},
        {"head at tag 255", [](TteWriter& w) { w.write(char(1), 255); }, "F0 FF 01"},
        // Narrowest integer forms.
        {"int32 -128", [](TteWriter& w) { w.write(int32_t(-128), 0); }, "00 80"},
        {"int32 127", [](TteWriter& w) { w.write(int32_t(127), 0); }, "00 7F"},
        {"int32 -129", [](TteWriter& w) { w.write(int32_t(-129), 0); }, "01 FF 7F"},
        {"int32 128", [](TteWriter& w) { w.write(int32_t(128), 0); }, "01 00 80"},
        {"int32 -32768", [](TteWriter& w) { w.write(int32_t(-32768), 0); }, "01 80 00"},
        {"int32 32767", [](TteWriter& w) { w.write(int32_t(32767), 0); }, "01 7F FF"},
        {"int32 -32769", [](TteWriter& w) { w.write(int32_t(-32769), 0); }, "02 FF FF 7F FF"},
        {"int32 32768", [](TteWriter& w) { w.write(int32_t(32768), 0); }, "02 00 00 80 00"},
        {"int16 -200", [](TteWriter& w) { w.write(int16_t(-200), 0); }, "01 FF 38"},
        {"int64 2147483647", [](TteWriter& w) { w.write(int64_t(2147483647), 0); }, "02 7F FF FF FF"},
        {"int64 -2147483648", [](TteWriter& w) { w.write(int64_t(-2147483648LL), 0); }, "02 80 00 00 00"},
        {"int64 2147483648", [](TteWriter& w) { w.write(int64_t(2147483648LL), 0); }, "03 00 00 00 00 80 00 00 00"},
        // Compressed numbers.
        {"1.23 at precision 2", [](TteWriter& w) { w.write(1.23, 3); }, "3E 21 7B", 2},
        {"123.45 at precision 2", [](TteWriter& w) { w.write(123.45, 3); }, "3E 22 30 39", 2},
        {"0.004 at precision 2", [](TteWriter& w) { w.write(0.004, 3); }, "3E 20", 2},
        {"0.005 at precision 2", [](TteWriter& w) { w.write(0.005, 3); }, "3E 21 01", 2},
        {"-1.23 at precision 2", [](TteWriter& w) { w.write(-1.23, 3); }, "3E 21 85", 2},
        {"2.5 half away at precision 0", [](TteWriter& w) { w.write(2.5, 3); }, "3E 01 03", 0},
        {"-2.5 half away at precision 0", [](TteWriter& w) { w.write(-2.5, 3); }, "3E 01 FD", 0},
        {"1e10 at precision 2 takes 8 bytes", [](TteWriter& w) { w.write(10000000000.0, 3); },
         "3E 28 00 00 00 E8 D4 A5 10 00", 2},
        {"100000 at precision 0 takes 4 bytes", [](TteWriter& w) { w.write(100000.0, 3); }, "3E 04 00 01 86 A0", 0},
        {"float 400 at precision 2 is plain", [](TteWriter& w) { w.write(400.0f, 3); }, "34 43 C8 00 00", 2},
        {"float 327.67 at precision 2 is compressed", [](TteWriter& w) { w.write(327.67f, 3); }, "3E 22 7F FF", 2},
        {"double at precision 255 is plain", [](TteWriter& w) { w.write(1.23, 3); }, "35 3F F3 AE 14 7A E1 47 AE"},
        // Values without a compressed form are written plain.
        {"NaN at precision 2", [](TteWriter& w) { w.write(std::numeric_limits<double>::quiet_NaN(), 0); },
         "05 7F F8 00 00 00 00 00 00", 2},
        {"infinity at precision 2", [](TteWriter& w) { w.write(std::numeric_limits<double>::infinity(), 0); },
         "05 7F F0 00 00 00 00 00 00", 2},
        {"1e300 at precision 2", [](TteWriter& w) { w.write(1e300, 0); }, "05 7E 37 E4 3C 88 00 75 9C", 2},
        {"float infinity at precision 2", [](TteWriter& w) { w.write(std::numeric_limits<float>::infinity(), 0); },
         "04 7F 80 00 00", 2},
        // Direct compressed writes take the length the number needs; the choice of the plain form
        // for a float beyond 16 bits belongs to write(float).
        {"direct float 400 at precision 2 takes 4 bytes", [](TteWriter& w) { w.writeFloatCompress(400.0f, 3); },
         "3E 24 00 00 9C 40", 2},
        {"direct float 1e6 at precision 2", [](TteWriter& w) { w.writeFloatCompress(1e6f, 3); },
         "3E 24 05 F5 E1 00", 2},
        {"direct double 1.23 at precision 2", [](TteWriter& w) { w.writeDoubleCompress(1.23, 3); }, "3E 21 7B", 2},
        // A direct write of a value with no compressed form there keeps the value in the plain form.
        {"direct double NaN at precision 2",
         [](TteWriter& w) { w.writeDoubleCompress(std::numeric_limits<double>::quiet_NaN(), 0); },
         "05 7F F8 00 00 00 00 00 00", 2},
        {"direct double 1e300 at precision 2", [](TteWriter& w) { w.writeDoubleCompress(1e300, 0); },
         "05 7E 37 E4 3C 88 00 75 9C", 2},
        {"direct float infinity at precision 2",
         [](TteWriter& w) { w.writeFloatCompress(std::numeric_limits<float>::infinity(), 0); }, "04 7F 80 00 00", 2},
        {"direct double at precision 255", [](TteWriter& w) { w.writeDoubleCompress(1.5, 4); },
         "45 3F F8 00 00 00 00 00 00"},
        {"direct float at precision 255", [](TteWriter& w) { w.writeFloatCompress(1.5f, 4); }, "44 3F C0 00 00"},
    };
    // A compressed value such as 3E 21 7B is the head with type E, then a byte with the precision
    // in its high nibble and the integer length in its low nibble, then the integer. At precision
    // 2, 1.23 scales to 123 (7B) and 123.45 to 12345 (30 39). 0.004 scales to 0.4, which rounds to
    // 0 and takes no bytes. Halves round away from zero, so -2.5 at precision 0 gives -3 (FD). A
    // float goes plain once its scaled value passes 32767: 400 at precision 2 is 40000, while
    // 327.67 gives 7F FF.
    for (const WriteCase& item : cases)
    {
        // The case name is printed with any mismatch, so one bad vector among many can be found.
        EXPECT_EQ(encodeHex(item.steps, item.precision), item.expected) << item.name;
    }
}

TEST(TteWriter, ChoosesShortOrLongStringFormAtTheBoundary)
{
    const std::string exactly255 = encodeHex([](TteWriter& w) { w.write(repeated('x', 255), 0); });
    // 255 still fits the one-byte length of type 6, so the text starts with 06 FF.
    EXPECT_EQ(exactly255.substr(0, 5), "06 FF");
    const std::string of256 = encodeHex([](TteWriter& w) { w.write(repeated('y', 256), 0); });
    // At 256 the string switches to type 7, with the four-byte length 00 00 01 00.
    EXPECT_EQ(of256.substr(0, 14), "07 00 00 01 00");
    // 14 characters cover the five bytes before the text (ten hex digits and four spaces). Each of
    // the 256 text bytes then adds a space and two digits, so the total is 14 + 768.
    EXPECT_EQ(of256.size(), 14 + 3 * 256u);
}

TEST(TteWriter, RefusesOverlongStringBeforeWritingAnything)
{
    TteWriter writer;
    writer.write(char(1), 0);
    const std::string tooLong(sdkzif::kTteMaxStringLength + 1, 'z');
    try
    {
        writer.write(tooLong, 3);
        FAIL() << "no exception";
    }
    catch (const sdkzif::TteDecodeInvalidValue& failure)
    {
        // 104857601 is kTteMaxStringLength + 1; the message names the tag and the refused size.
        EXPECT_STREQ(failure.what(), "invalid string size, tag: 3, size: 104857601");
    }
    // Only the 00 01 of the earlier char remains: the refused write left no head or length behind.
    EXPECT_EQ(writer.getLength(), 2u);
}

TEST(TteWriter, GrowsToTwiceTheSizeNeeded)
{
    TteWriter writer;
    // A new writer allocates nothing until its first write.
    EXPECT_EQ(writer.getBuffer(), nullptr);
    EXPECT_EQ(writer.getCapacity(), 0u);
    EXPECT_TRUE(writer.toBytes().empty());

    writer.writeHead(sdkzif::TteType::Zero, 0);  // 1 byte into a new writer
    // A Zero head is one byte with no payload (the 0C bytes at the end), so needing 1 byte gives a
    // capacity of 2.
    EXPECT_EQ(writer.getCapacity(), 2u);
    writer.writeHead(sdkzif::TteType::Zero, 0);
    writer.writeHead(sdkzif::TteType::Zero, 0);  // needs 3: grows to 6
    EXPECT_EQ(writer.getCapacity(), 6u);
    writer.writeHead(sdkzif::TteType::Zero, 0);
    writer.writeHead(sdkzif::TteType::Zero, 0);
    EXPECT_EQ(writer.getLength(), 5u);
    writer.write(int32_t(100000), 0);  // head fits (6), then 4 bytes need 10: grows to 20
    EXPECT_EQ(writer.getCapacity(), 20u);
    EXPECT_EQ(tte_test::hexOf(writer.toBytes()), "0C 0C 0C 0C 0C 02 00 01 86 A0");
}

TEST(TteWriter, ClearedOrReservedWriterWritesWhatAFreshOneWrites)
{
    const auto encode = [](TteWriter& writer) {
        // beginRecord emits no byte of its own; it only sets precision 2, which is what compresses
        // 10.23.
        writer.beginRecord(2);
        writer.write(10.23, 0);
        writer.write(int64_t(1704159015042), 20);
        writer.endRecord();
    };
    TteWriter fresh;
    encode(fresh);
    // 0E 22 03 FF is tag 0, type E, precision 2 and a two-byte length, with 1023 = 10.23 × 100. F3
    // 14 is tag 20 with an 8-byte integer, since 1704159015042 does not fit 32 bits.
    EXPECT_EQ(tte_test::hexOf(fresh.toBytes()), "0E 22 03 FF F3 14 00 00 01 8C C7 CA F0 82");

    TteWriter reused;
    reused.reserve(4);
    reused.write(int32_t(100000), 0);  // past the reserve: grows by the usual rule, keeps the bytes
    // The head fits the reserved 4 bytes; the four value bytes then need 5, and twice 5 is 10.
    EXPECT_EQ(reused.getCapacity(), 10u);
    reused.beginRecord(2);  // left open: clear() also forgets saved precisions
    reused.clear();
    EXPECT_EQ(reused.getLength(), 0u);
    EXPECT_EQ(reused.getPrecision(), sdkzif::kTteNoPrecision);
    EXPECT_EQ(reused.getCapacity(), 10u);
    encode(reused);
    EXPECT_EQ(reused.toBytes(), fresh.toBytes());
    reused.endRecord();  // nothing saved any more: back to no precision
    EXPECT_EQ(reused.getPrecision(), sdkzif::kTteNoPrecision);

    reused.reserve(1024);
    // reserve sets the capacity to exactly the size asked, with no doubling, and keeps the bytes
    // already written.
    EXPECT_EQ(reused.getCapacity(), 1024u);
    EXPECT_EQ(reused.toBytes(), fresh.toBytes());
}

TEST(TteWriter, PrecisionStackRestoresEnclosingPrecision)
{
    TteWriter writer;
    EXPECT_EQ(writer.getPrecision(), 255);
    writer.beginRecord(2);
    EXPECT_EQ(writer.getPrecision(), 2);
    // 255 equals kTteNoPrecision, so 1.5 is written plain inside this record.
    writer.beginRecord(255);
    writer.write(1.5, 0);  // plain inside the nested record
    writer.endRecord();
    writer.write(1.5, 1);  // compressed again at 2
    writer.endRecord();
    EXPECT_EQ(writer.getPrecision(), 255);
    // The first 9 bytes are the plain 1.5 at tag 0. 1E 22 00 96 is tag 1, type E, precision 2 and
    // two bytes of 150 = 1.5 × 100.
    EXPECT_EQ(tte_test::hexOf(writer.toBytes()), "05 3F F8 00 00 00 00 00 00 1E 22 00 96");
}

TEST(TteWriter, CompressesWithEveryPrecisionAndLength)
{
    // Each precision 0..15 and each integer length round-trips through the reader exactly.
    const double values[] = {0.0, 1.0, -1.0, 0.5, 127.0, 128.0, -32768.0, 40000.0, 3e9, -7.25};
    for (uint8_t precision = 0; precision <= 15; ++precision)
    {
        for (double value : values)
        {
            TteWriter writer;
            writer.setPrecision(precision);
            writer.write(value, 1);
            const std::vector<char> bytes = writer.toBytes();
            sdkzif::TteReader reader(bytes.data(), bytes.size());
            // -999 is not among the values, so a read that left decoded untouched fails the check.
            double decoded = -999;
            reader.read(decoded, 1, true);
            const double scale = std::pow(10.0, precision);
            // The expected value repeats the writer's rounding: scale, add a half away from zero,
            // truncate, then scale back. For example, 0.5 at precision 0 gives 1, and -7.25 at
            // precision 2 stays -725 / 100.
            const double expected = std::trunc(value * scale + (value >= 0 ? 0.5 : -0.5)) / scale;
            EXPECT_DOUBLE_EQ(decoded, expected) << "precision " << int(precision) << " value " << value;
        }
    }
}
