/*
 * Tests how the TTE codec writes and reads vectors and maps. Write cases compare encoded hex
 * against exact expected bytes, and read cases decode hex through readContainer, which also
 * insists that every input byte is consumed. Further tests cover how old container contents are
 * replaced and left alone. They check the exact error texts for type mismatches and bad counts,
 * and that growth follows the elements actually present. Round trips through filledRecord's
 * SampleRecord exercise every field kind, with and without a precision.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TteSampleRecords.h"
#include "TteTestBytes.h"
#include "codec/TteException.h"

using sdkzif::TteDecodeInvalidValue;
using sdkzif::TteDecodeMismatch;
using sdkzif::TteDecodeRequireNotExist;
using sdkzif::TteReader;
using sdkzif::TteWriter;
using tte_sample::SampleItem;
using tte_sample::SampleRecord;
using tte_test::encodeHex;
using tte_test::ExactInput;
using tte_test::hexBytes;
using tte_test::messageOf;

namespace
{

// Decodes one container at the given tag as a required field, starting from initial so a test can
// see how existing contents are replaced. It fails the test if any input byte is left unread,
// printing the hex that was read.
template <typename Container>
Container readContainer(const std::string& hex, uint8_t tag, Container initial = Container())
{
    ExactInput input(hexBytes(hex));
    TteReader reader = input.reader();
    reader.read(initial, tag, true);
    EXPECT_EQ(reader.getPosition(), input.size) << hex;
    return initial;
}

// Builds a SampleItem with defaults for name and value, so list and map cases need to name only
// the id.
SampleItem itemOf(int32_t id, const std::string& name = "", double value = 0)
{
    SampleItem item;
    item.id = id;
    item.name = name;
    item.value = value;
    return item;
}

// Fills every SampleRecord field with values that reach edges. count 70000 exceeds 16 bits, stamp
// -5000000000 lies below the int32 range and counters holds 5000000000 above it. text is 300
// characters and one word is 256. blob holds a 0xFF byte, and both groups and nestedCounts contain
// an empty inner container.
SampleRecord filledRecord()
{
    SampleRecord record;
    record.count = 70000;
    record.stamp = -5000000000LL;
    record.flag = true;
    record.price = 3.25;
    record.ratio = -0.5f;
    record.text = std::string(300, 't');
    record.blob = {0, 1, 2, static_cast<char>(0xFF)};
    record.item = itemOf(4, "four", 4.5);
    record.items = {itemOf(1), itemOf(2, "two", -2.75)};
    record.numbers = {-1, 0, 128, 2147483647};
    record.prices = {0.0, 1.01, -99.99};
    record.words = {"", "a", std::string(256, 'w')};
    record.counters = {{3, 1}, {-1, 5000000000LL}, {0, 0}};
    record.switches = {{"on", true}, {"off", false}};
    record.itemsByName = {{"b", itemOf(2)}, {"a", itemOf(1, "x", 0.125)}};
    record.groups = {{"k", {"x", "y"}}, {"empty", {}}};
    record.nestedCounts = {{1, {{2, 3}}}, {4, {}}};
    record.amounts = {{"cash", 1000.5}, {"zero", 0.0}};
    // -300 is outside the range of an 8-bit integer.
    record.small = -300;
    return record;
}

}  // namespace

TEST(TteContainer, WritesGoldenListAndMapBytes)
{
    // Each case pairs a name, printed on failure, with the writer steps and the exact hex those
    // steps must produce.
    struct Case
    {
        const char* name;
        std::function<void(TteWriter&)> steps;
        const char* expected;
    };
    const Case cases[] = {
        {"list of strings", [](TteWriter& w) { w.write(std::vector<std::string>{"a", "bc"}, 2); },
         "29 00 02 06 01 61 06 02 62 63"},
        {"empty list", [](TteWriter& w) { w.write(std::vector<std::string>(), 0); }, "09 0C"},
        {"list of int32", [](TteWriter& w) { w.write(std::vector<int32_t>{1, 300}, 3); }, "39 00 02 00 01 01 01 2C"},
        {"map string to int32", [](TteWriter& w) { w.write(std::map<std::string, int32_t>{{"a", 0}}, 1); },
         "18 00 01 06 01 61 1C"},
        {"map int32 to int64", [](TteWriter& w) { w.write(std::map<int32_t, int64_t>{{5, 1}}, 2); },
         "28 00 01 00 05 10 01"},
        {"map string to list", [](TteWriter& w) {
             w.write(std::map<std::string, std::vector<std::string>>{{"k", {"x"}}}, 0);
         },
         "08 00 01 06 01 6B 19 00 01 06 01 78"},
        {"map string to bool", [](TteWriter& w) { w.write(std::map<std::string, bool>{{"a", true}, {"b", false}}, 0); },
         "08 00 02 06 01 61 10 01 06 01 62 1C"},
        {"string keys in byte order", [](TteWriter& w) {
             // std::map orders std::string keys lexicographically, so these entries come out as a,
             // ab, b whatever the initializer order.
             w.write(std::map<std::string, int32_t>{{"b", 1}, {"a", 2}, {"ab", 3}}, 0);
         },
         "08 00 03 06 01 61 10 02 06 02 61 62 10 03 06 01 62 10 01"},
        {"int keys ascending", [](TteWriter& w) { w.write(std::map<int32_t, int32_t>{{3, 1}, {-1, 2}, {0, 3}}, 0); },
         "08 00 03 00 FF 10 02 0C 10 03 00 03 10 01"},
        {"records in a list", [](TteWriter& w) { w.write(std::vector<SampleItem>{itemOf(1), itemOf(0)}, 1); },
         "19 00 02 0A 00 01 0B 0A 0C 0B"},
        {"map of map of record", [](TteWriter& w) {
             w.write(std::map<std::string, std::map<std::string, SampleItem>>{{"o", {{"i", itemOf(1)}, {"j", itemOf(2)}}}},
                     0);
         },
         "08 00 01 06 01 6F 18 00 02 06 01 69 1A 00 01 0B 06 01 6A 1A 00 02 0B"},
        {"doubles in a map follow the writer's precision", [](TteWriter& w) {
             // beginRecord(2) gives the enclosing record precision 2, so the double inside the map
             // is written in compressed form rather than at full width; endRecord closes the
             // record so the case stays self-contained.
             w.beginRecord(2);
             w.write(std::map<std::string, double>{{"p", 1.23}}, 0);
             w.endRecord();
         },
         "08 00 01 06 01 70 1E 21 7B"},
    };
    // EXPECT_EQ does not stop the loop, so every case is reported even after one fails.
    for (const Case& item : cases)
    {
        EXPECT_EQ(encodeHex(item.steps), item.expected) << item.name;
    }

    // Only the leading bytes are compared. 127 and 128 zero elements sit on either side of a
    // boundary in the count's encoding, and the prefix for 128 is one byte longer (11 characters
    // against 8).
    EXPECT_EQ(encodeHex([](TteWriter& w) { w.write(std::vector<int32_t>(127, 0), 0); }).substr(0, 8), "09 00 7F");
    EXPECT_EQ(encodeHex([](TteWriter& w) { w.write(std::vector<int32_t>(128, 0), 0); }).substr(0, 11), "09 01 00 80");
}

TEST(TteContainer, ReadsGoldenListsAndMaps)
{
    // Each read is the inverse of a golden case in the write test, so reader and writer agree on
    // the same bytes.
    EXPECT_EQ(readContainer<std::vector<int32_t>>("39 00 02 00 01 01 01 2C", 3), (std::vector<int32_t>{1, 300}));
    EXPECT_EQ(readContainer<std::vector<std::string>>("29 00 02 06 01 61 06 02 62 63", 2),
              (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ((readContainer<std::map<std::string, int32_t>>("18 00 01 06 01 61 1C", 1)),
              (std::map<std::string, int32_t>{{"a", 0}}));
    // A repeated key keeps its first value.
    EXPECT_EQ((readContainer<std::map<int32_t, int64_t>>("28 00 02 00 05 10 01 00 05 10 02", 2)),
              (std::map<int32_t, int64_t>{{5, 1}}));
    EXPECT_EQ((readContainer<std::map<std::string, bool>>("08 00 02 06 01 61 10 02 06 01 62 1C", 0)),
              (std::map<std::string, bool>{{"a", true}, {"b", false}}));
    EXPECT_EQ((readContainer<std::map<std::string, std::vector<std::string>>>("08 00 01 06 01 6B 19 00 01 06 01 78", 0)),
              (std::map<std::string, std::vector<std::string>>{{"k", {"x"}}}));
    // A vector<bool> is read element by element as a list of booleans.
    EXPECT_EQ(readContainer<std::vector<bool>>("09 00 03 00 01 0C 00 07", 0), (std::vector<bool>{true, false, true}));
    // An int64 count: only the low 32 bits count.
    EXPECT_EQ(readContainer<std::vector<int32_t>>("09 03 00 00 00 01 00 00 00 01 00 09", 0), (std::vector<int32_t>{9}));
    // Present and empty replaces whatever the container held.
    EXPECT_EQ(readContainer<std::vector<int32_t>>("09 0C", 0, {1, 2}), std::vector<int32_t>());
    // A present but empty map clears its old entry, just as the empty vector above does.
    EXPECT_EQ((readContainer<std::map<int32_t, int64_t>>("08 0C", 0, {{1, 1}})), (std::map<int32_t, int64_t>()));
}

TEST(TteContainer, FillsVectorsInPlace)
{
    // Five old elements, two arrive: two remain.
    std::vector<SampleItem> items = {itemOf(1, "a"), itemOf(2, "b"), itemOf(3), itemOf(4), itemOf(5)};
    // The old five-element vector is passed as the initial value, so the read fills it in place
    // and shrinks it to the two elements that arrived.
    items = readContainer<std::vector<SampleItem>>("09 00 02 0A 00 07 0B 0A 00 08 0B", 0, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 7);
    EXPECT_EQ(items[0].name, "");  // the element's own reset

    // Three old int elements, five arrive: first three overwritten, two appended.
    EXPECT_EQ(readContainer<std::vector<int32_t>>("09 00 05 00 01 00 02 00 03 00 04 00 05", 0, {9, 9, 9}),
              (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

// Optional containers whose tag the input does not hold are left as they were, and no byte is
// consumed.
TEST(TteContainer, LeavesAbsentOptionalContainersAsTheyWere)
{
    ExactInput input(hexBytes("50 01"));
    TteReader reader = input.reader();
    std::vector<std::string> words = {"keep"};
    std::map<std::string, double> amounts = {{"x", 1.0}};
    reader.read(words, 3, false);
    reader.read(amounts, 4, false);
    EXPECT_EQ(words, std::vector<std::string>{"keep"});
    EXPECT_EQ(amounts.size(), 1u);
    // A position still at 0 shows that both optional reads looked at the next field head without
    // advancing.
    EXPECT_EQ(reader.getPosition(), 0u);
    // The required read of the same tag throws the absence error and still leaves the position at
    // 0.
    EXPECT_EQ(messageOf<TteDecodeRequireNotExist>([&] { reader.read(words, 3, true); }),
              "require field not exist, tag: 3");
    EXPECT_EQ(reader.getPosition(), 0u);
}

TEST(TteContainer, ReportsMismatchesAndCountBoundsWithExactTexts)
{
    // Each case names the decode, gives the hex and the read call, and states the full message
    // text, which is compared exactly.
    struct Case
    {
        const char* name;
        const char* hex;
        std::function<void(TteReader&)> read;
        std::string expected;
    };
    // Mismatch texts name the expected type, the tag and the type found. The third case shows that
    // a count of the wrong type is reported as a failed Int64 read, with its headTag.
    const Case mismatches[] = {
        {"simple list for a vector", "1D 00 0C", [](TteReader& r) { std::vector<int32_t> v; r.read(v, 1, true); },
         "read 'vector' type mismatch, tag: 1, get type: 13."},
        {"list for a map", "49 0C", [](TteReader& r) { std::map<int32_t, int64_t> m; r.read(m, 4, false); },
         "read 'map' type mismatch, tag: 4, get type: 9."},
        {"count of the wrong type", "09 06 00", [](TteReader& r) { std::vector<int32_t> v; r.read(v, 0, true); },
         "read 'Int64' type mismatch, tag: 0, headTag: 0, get type: 6."},
    };
    for (const Case& item : mismatches)
    {
        ExactInput input(hexBytes(item.hex));
        TteReader reader = input.reader();
        EXPECT_EQ(messageOf<TteDecodeMismatch>([&] { item.read(reader); }), item.expected) << item.name;
    }

    // A negative count, or one larger than the input's length, is refused as an invalid value
    // before any element is read. The map message is worded differently from the vector one.
    const Case sizes[] = {
        {"vector count -1", "39 00 FF", [](TteReader& r) { std::vector<int32_t> v{1}; r.read(v, 3, true); },
         "invalid size, tag: 3, type: 9, size: -1, headTag: 3"},
        {"vector count length + 1", "39 00 04", [](TteReader& r) { std::vector<int32_t> v; r.read(v, 3, true); },
         "invalid size, tag: 3, type: 9, size: 4, headTag: 3"},
        {"map count length + 1", "F8 14 00 05", [](TteReader& r) { std::map<int32_t, int64_t> m; r.read(m, 20, true); },
         "invalid map, tag: 20, size: 5, headTag: 20"},
    };
    for (const Case& item : sizes)
    {
        ExactInput input(hexBytes(item.hex));
        TteReader reader = input.reader();
        EXPECT_EQ(messageOf<TteDecodeInvalidValue>([&] { item.read(reader); }), item.expected) << item.name;
    }

    // A count equal to the whole length passes the bound; the read then misses an element.
    ExactInput equal(hexBytes("39 00 03"));
    TteReader reader = equal.reader();
    std::vector<int32_t> numbers{4, 4, 4, 4};
    EXPECT_EQ(messageOf<TteDecodeRequireNotExist>([&] { reader.read(numbers, 3, true); }),
              "require field not exist, tag: 0 headType: 1, headTag: 1");
    EXPECT_EQ(numbers.size(), 3u);  // sized to the count, as the old vector was larger
}

TEST(TteContainer, CorruptCountsNeverAllocateBeyondTheInput)
{
    // A skipped 40-byte string makes the input long enough for the count 45 to pass the bound,
    // while only two elements follow: the vector grows only as elements arrive.
    std::string body = "06 28";
    // Forty filler bytes pad the input, so the count check, which compares against the whole
    // length, lets 45 through.
    for (int index = 0; index < 40; ++index)
        body += " 41";
    body += " 19 00 2D 00 01 00 02";
    ExactInput input(hexBytes(body));
    // Two string head bytes, 40 filler bytes and 7 list bytes make 49.
    ASSERT_EQ(input.size, 49u);
    TteReader reader = input.reader();
    std::vector<int32_t> numbers;
    EXPECT_EQ(messageOf<TteDecodeRequireNotExist>([&] { reader.read(numbers, 1, true); }),
              "require field not exist, tag: 0 headType: 1, headTag: 1");
    // Two decoded elements plus the third, which is appended before its read fails, give size 3.
    EXPECT_EQ(numbers.size(), 3u);
    // The capacity bound shows that no room was reserved for all 45 announced elements.
    EXPECT_LE(numbers.capacity(), 8u);

    // The same for a map: entries are inserted one by one and the failing one is dropped.
    body = "06 28";
    for (int index = 0; index < 40; ++index)
        body += " 41";
    body += " 18 00 2D 00 01 10 01";
    ExactInput mapInput(hexBytes(body));
    TteReader mapReader = mapInput.reader();
    std::map<int32_t, int64_t> counters = {{9, 9}};
    EXPECT_THROW(mapReader.read(counters, 1, true), TteDecodeRequireNotExist);
    // The old {9, 9} entry is gone, so the map is cleared before entries arrive; only the one
    // complete entry stays.
    EXPECT_EQ(counters, (std::map<int32_t, int64_t>{{1, 1}}));
}

// Encodes a fully filled record at top level and decodes it into a separate record, requiring
// field-by-field equality.
TEST(TteContainer, RoundTripsARecordWithEveryKindOfField)
{
    const SampleRecord record = filledRecord();
    SampleRecord decoded;
    decoded.items = {itemOf(9), itemOf(9), itemOf(9)};  // overwritten in place
    tte_sample::decodeTopLevel(tte_sample::encodeTopLevel(record), decoded);
    EXPECT_TRUE(decoded == record);
    // filledRecord sets no precision, so the starting value 255 comes through the round trip
    // unchanged.
    EXPECT_EQ(decoded.precision, 255);
    // A default record writes only its required field and its always-written nested record.
    EXPECT_EQ(tte_test::hexOf(tte_sample::encodeTopLevel(SampleRecord())), "0C 7A 0C 0B");
}

// At precision 1, doubles are rounded to one decimal when written. 3.25 becomes 3.3, 1.05 becomes
// 1.1 and -1.05 becomes -1.1, away from zero, while 0.04 becomes 0.0.
TEST(TteContainer, RoundTripsAtAPrecisionRoundingHalfAwayFromZero)
{
    SampleRecord record = filledRecord();
    record.precision = 1;
    record.price = 3.25;
    record.prices = {1.05, -1.05, 0.04};
    SampleRecord decoded;
    tte_sample::decodeTopLevel(tte_sample::encodeTopLevel(record), decoded);
    EXPECT_EQ(decoded.precision, 1);
    EXPECT_DOUBLE_EQ(decoded.price, 3.3);
    ASSERT_EQ(decoded.prices.size(), 3u);
    EXPECT_DOUBLE_EQ(decoded.prices[0], 1.1);
    EXPECT_DOUBLE_EQ(decoded.prices[1], -1.1);
    EXPECT_DOUBLE_EQ(decoded.prices[2], 0.0);
    // 1000.5 already has one decimal, so rounding leaves it unchanged.
    EXPECT_DOUBLE_EQ(decoded.amounts["cash"], 1000.5);
    EXPECT_EQ(decoded.item.precision, 255);  // the nested item was written plainly
    EXPECT_DOUBLE_EQ(decoded.item.value, 4.5);
}
