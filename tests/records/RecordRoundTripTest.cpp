// Every generated record: filled in every field, it survives encoding and decoding; at its
// defaults it decodes back to its defaults; copies carry every field and the precision byte; its
// class-name texts follow the naming rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/testing/FillEveryField.h"
#include "records/testing/RecordCatalog.h"
#include "support/RecordBytes.h"

namespace {

using Base = sdkzif::TteStructBase;

// What the checks need of one record type, behind plain function pointers: the checks are then
// compiled once rather than once per record type.
struct RecordOperations {
    // The class-name text. It is compared with `getClassName()` and, in dotted form, with
    // `className()`.
    const char* name;
    std::unique_ptr<Base> (*make)();
    std::unique_ptr<Base> (*copy)(const Base&);
    void (*assign)(Base& target, const Base& source);
    // Sets every field from the seed. Different seeds are used so that one filled record can
    // differ from another.
    void (*fill)(Base&, int32_t seed);
    // `encode`, `decodeInto`, `writeInto` and `sizeBound` stay null for records without `writeTo`.
    // Only lists built from the coded catalogs call them.
    std::vector<char> (*encode)(const Base&);
    void (*decodeInto)(const std::vector<char>&, Base&);
    bool (*equal)(const Base&, const Base&);
    void (*writeInto)(const Base&, sdkzif::TteWriter&);
    uint64_t (*sizeBound)(const Base&);
};

// Matches only when `writeTo(TteWriter&)` can be called on a const Record and returns void,
// because the specialization must produce the default argument `void`.
template <typename Record, typename = void>
struct HasCoding : std::false_type {};
template <typename Record>
struct HasCoding<Record, decltype(std::declval<const Record&>().writeTo(
                             std::declval<sdkzif::TteWriter&>()))> : std::true_type {};

template <typename Record>
RecordOperations operationsOf(const char* name) {
    RecordOperations operations{
        name,
        [] { return std::unique_ptr<Base>(new Record()); },
        [](const Base& source) {
            // The downcast assumes the source really is a `Record`. Each table entry is only used
            // with records from its own `make`.
            return std::unique_ptr<Base>(new Record(static_cast<const Record&>(source)));
        },
        [](Base& target, const Base& source) {
            static_cast<Record&>(target) = static_cast<const Record&>(source);
        },
        [](Base& record, int32_t seed) { fillEveryField(static_cast<Record&>(record), seed); },
        nullptr,
        nullptr,
        [](const Base& left, const Base& right) {
            return static_cast<const Record&>(left) == static_cast<const Record&>(right);
        },
        nullptr,
        nullptr};
    // `if constexpr` keeps the coding lambdas from being compiled for record types that have no
    // `writeTo`.
    if constexpr (HasCoding<Record>::value) {
        operations.encode = [](const Base& record) {
            return ryn::test::encode(static_cast<const Record&>(record));
        };
        operations.decodeInto = [](const std::vector<char>& bytes, Base& record) {
            ryn::test::decodeInto(bytes, static_cast<Record&>(record));
        };
        operations.writeInto = [](const Base& record, sdkzif::TteWriter& writer) {
            static_cast<const Record&>(record).writeTo(writer);
        };
        operations.sizeBound = [](const Base& record) {
            return static_cast<const Record&>(record).encodedSizeBound();
        };
    }
    return operations;
}

std::vector<RecordOperations> recordsWithFields() {
    std::vector<RecordOperations> operations;
// The catalog macro calls `KOLVEX3_ADD` once per record type and name text. The three lists differ
// only in which catalog they expand.
#define KOLVEX3_ADD(Type, Text) operations.push_back(operationsOf<Type>(Text));
    KOLVEX3_FOR_EACH_CODED_RECORD_WITH_FIELDS(KOLVEX3_ADD)
#undef KOLVEX3_ADD
    return operations;
}

std::vector<RecordOperations> codedRecords() {
    std::vector<RecordOperations> operations;
#define KOLVEX3_ADD(Type, Text) operations.push_back(operationsOf<Type>(Text));
    KOLVEX3_FOR_EACH_CODED_RECORD(KOLVEX3_ADD)
#undef KOLVEX3_ADD
    return operations;
}

std::vector<RecordOperations> allRecords() {
    std::vector<RecordOperations> operations;
#define KOLVEX3_ADD(Type, Text) operations.push_back(operationsOf<Type>(Text));
    KOLVEX3_FOR_EACH_RECORD(KOLVEX3_ADD)
#undef KOLVEX3_ADD
    return operations;
}

TEST(RecordRoundTrip, EveryFieldOfEveryRecordSurvivesEncodingAndDecoding) {
    for (const RecordOperations& record : recordsWithFields()) {
        SCOPED_TRACE(record.name);
        const auto source = record.make();
        record.fill(*source, 3);
        // If the fill left the record at its defaults, the round trip below would pass without
        // proving that any field is carried.
        ASSERT_FALSE(record.equal(*source, *record.make())) << "the fill must change the record";
        const std::vector<char> bytes = record.encode(*source);
        const auto decoded = record.make();
        record.decodeInto(bytes, *decoded);
        EXPECT_TRUE(record.equal(*decoded, *source));
        // 255 is the default precision, as the defaults test checks. Decoding these bytes must
        // leave it there.
        EXPECT_EQ(decoded->precision, 255) << "no field was compressed";
        // Decoding over a record that holds other values replaces every field.
        const auto reused = record.make();
        // The reused record is filled with a different seed, so any field that decoding failed to
        // overwrite would make the comparison fail.
        record.fill(*reused, 11);
        record.decodeInto(bytes, *reused);
        EXPECT_TRUE(record.equal(*reused, *source));
        // The bytes are stable: encoding the decoded record gives them again.
        EXPECT_EQ(record.encode(*decoded), bytes);
    }
}

TEST(RecordRoundTrip, EveryRecordAtItsDefaultsDecodesBackToItsDefaults) {
    for (const RecordOperations& record : codedRecords()) {
        SCOPED_TRACE(record.name);
        const auto defaults = record.make();
        EXPECT_EQ(defaults->precision, 255);
        const auto decoded = record.make();
        record.decodeInto(record.encode(*defaults), *decoded);
        EXPECT_TRUE(record.equal(*decoded, *defaults));
    }
}

TEST(RecordRoundTrip, ARecordSizesAFreshWriterOnceForEverythingItHolds) {
    // Plain numbers, compressed ones and the widest compressed form (precision 15).
    for (const uint8_t precision : {uint8_t{255}, uint8_t{2}, uint8_t{15}}) {
        // Each record is checked at each of the three precisions, so compressed and uncompressed
        // encodings are sized.
        for (const RecordOperations& record : recordsWithFields()) {
            SCOPED_TRACE(std::string(record.name) + " at precision " + std::to_string(precision));
            const auto source = record.make();
            record.fill(*source, 7);
            // Precision is set after the fill and before writing, so both the bound and the
            // encoding see the compressed form.
            source->precision = precision;
            sdkzif::TteWriter writer;
            record.writeInto(*source, writer);
            // One allocation of exactly the bound: neither the fields nor nested records grew it.
            EXPECT_EQ(writer.getCapacity(), record.sizeBound(*source));
            EXPECT_LE(writer.getLength(), writer.getCapacity());
            // Writing into a fresh writer must give the same bytes as the `encode` helper.
            EXPECT_EQ(writer.toBytes(), record.encode(*source));
        }
    }
}

TEST(RecordRoundTrip, RecordsAppendedToOneWriterGrowItGeometrically) {
    algo::Quote quote;
    fillEveryField(quote, 9);
    sdkzif::TteWriter writer;
    std::vector<char> expected;
    int32_t reallocations = 0;
    // If capacity doubled at each growth, starting from one record's size, about ten growths would
    // cover 1000 records. The limit of 16 rejects growth by a fixed step.
    for (int32_t count = 0; count < 1000; ++count) {
        const uint64_t capacity = writer.getCapacity();
        quote.writeTo(writer);
        // A growth is counted whenever the capacity changes during one `writeTo`.
        reallocations += writer.getCapacity() != capacity ? 1 : 0;
        // The expected bytes are the standalone encodings of each record appended one after
        // another. The writer must not add any separators between records.
        const std::vector<char> one = ryn::test::encode(quote);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    EXPECT_EQ(writer.toBytes(), expected);
    EXPECT_LE(reallocations, 16);
}

TEST(RecordRoundTrip, CopiesCarryEveryFieldAndThePrecision) {
    for (const RecordOperations& record : allRecords()) {
        SCOPED_TRACE(record.name);
        const auto source = record.make();
        record.fill(*source, 5);
        // 4 differs from the default precision of 255, so a copy that dropped the precision would
        // fail.
        source->precision = 4;
        const auto copy = record.copy(*source);
        EXPECT_TRUE(record.equal(*copy, *source));
        EXPECT_EQ(copy->precision, 4);
        const auto assigned = record.make();
        // Copy assignment is checked separately from copy construction, into a default-made
        // target.
        record.assign(*assigned, *source);
        EXPECT_TRUE(record.equal(*assigned, *source));
        EXPECT_EQ(assigned->precision, 4);
    }
}

TEST(RecordNames, ClassNameTextsFollowTheNamespaceRule) {
    const std::vector<RecordOperations> records = allRecords();
    // The full catalog must hold 115 record classes.
    EXPECT_EQ(records.size(), 115u) << "every record class is generated";
    for (const RecordOperations& record : records) {
        // The instance name keeps the "::" form exactly as in the catalog text.
        EXPECT_EQ(record.make()->getClassName(), record.name);
    }
}

TEST(RecordNames, StaticClassNamesUseADot) {
    // Only the first "::" is replaced. A text without "::" would make `find` return npos, and
    // `replace` would then throw `std::out_of_range`.
    const auto dotted = [](std::string text) { return text.replace(text.find("::"), 2, "."); };
#define KOLVEX3_CHECK(Type, Text) EXPECT_EQ(Type::className(), dotted(Text));
    KOLVEX3_FOR_EACH_STATIC_NAMED_RECORD(KOLVEX3_CHECK)
#undef KOLVEX3_CHECK
}

TEST(RecordNames, KBarAndQuoteAnswerTheirTexts) {
    EXPECT_EQ(algo::KBar().getClassName(), "algo::KBar");
    // The instance name uses "::", and the static name of the same class uses a dot.
    EXPECT_EQ(algo::KBar::className(), "algo.KBar");
    EXPECT_EQ(algo::Quote::className(), "algo.Quote");
    EXPECT_EQ(algo::KBarGroup().getClassName(), "algo::KBarGroup");
}

}  // namespace
