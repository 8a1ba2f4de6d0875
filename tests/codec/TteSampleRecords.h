/*
 * Each record's readFrom resets its scalars, brackets its fields with beginRecord and endRecord,
 * and asks for tags in ascending order, because the reader's search only moves forward and stops
 * at a larger tag. writeTo mirrors it: the required count and item always, the rest only when not
 * zero or empty, each in the same ascending order. The precision endRecord stores is the one
 * writeTo passes to the writer's beginRecord. Equality compares floating fields by their bits, so
 * a round trip must keep them exactly.
 */
#pragma once

// Small records written by hand after the record contract of codec/TteReader.h and
// codec/TteWriter.h, the way generated records are: they exercise nested records, lists and maps
// of every element kind. Shared by the codec tests, the fuzz targets and the benchmarks.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "codec/TteReader.h"
#include "codec/TteStructBase.h"
#include "codec/TteWriter.h"

namespace tte_sample
{

// Doubles compare by their bits, so that NaN payloads and -0.0 count as values that must survive.
inline bool sameDouble(double left, double right)
{
    return std::memcmp(&left, &right, sizeof left) == 0;
}

// The float counterpart of sameDouble, used for ratio.
inline bool sameFloat(float left, float right)
{
    return std::memcmp(&left, &right, sizeof left) == 0;
}

inline bool sameDoubles(const std::vector<double>& left, const std::vector<double>& right)
{
    if (left.size() != right.size())
        return false;
    // The sizes already match, so indexing both vectors in step stays in range.
    for (std::size_t index = 0; index < left.size(); ++index)
        if (!sameDouble(left[index], right[index]))
            return false;
    return true;
}

inline bool sameDoubles(const std::map<std::string, double>& left, const std::map<std::string, double>& right)
{
    if (left.size() != right.size())
        return false;
    // A std::map keeps its keys sorted, so two maps of equal size with the same keys line up entry
    // by entry, and r never passes right's end.
    for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r)
        if (l->first != r->first || !sameDouble(l->second, r->second))
            return false;
    return true;
}

// A record with a required int, a string and a double.
struct SampleItem : sdkzif::TteStructBase
{
    int32_t id = 0;
    std::string name;
    double value = 0;

    std::string getClassName() const override { return "sample::SampleItem"; }

    void readFrom(sdkzif::TteReader& reader)
    {
        // An absent optional field leaves its destination untouched, so these are reset first, or
        // a reused record would keep old values.
        id = 0;
        name.clear();
        value = 0;
        reader.beginRecord();
        reader.read(id, 0, true);
        reader.read(name, 1, false);
        reader.read(value, 2, false);
        // endRecord stores the largest compressed-number precision seen inside the bracket in the
        // inherited precision.
        reader.endRecord(precision);
    }

    void writeTo(sdkzif::TteWriter& writer) const
    {
        // Tags go out in ascending order, matching the reader's forward search.
        writer.beginRecord(precision);
        writer.write(id, 0);
        // An empty name and a zero value are left out, and reading then keeps the reset defaults.
        if (!name.empty())
            writer.write(name, 1);
        if (value != 0)
            writer.write(value, 2);
        writer.endRecord();
    }

    bool operator==(const SampleItem& other) const
    {
        return id == other.id && name == other.name && sameDouble(value, other.value);
    }
};

// A record that holds a list of itself: nesting as deep as the input makes it.
struct SampleNode : sdkzif::TteStructBase
{
    int32_t value = 0;
    std::vector<SampleNode> children;

    std::string getClassName() const override { return "sample::SampleNode"; }

    void readFrom(sdkzif::TteReader& reader)
    {
        value = 0;
        reader.beginRecord();
        reader.read(value, 0, false);
        // Each child is read by this same readFrom, so the depth follows the input up to the
        // reader's nesting limit.
        reader.read(children, 1, false);
        reader.endRecord(precision);
    }

    void writeTo(sdkzif::TteWriter& writer) const
    {
        writer.beginRecord(precision);
        if (value != 0)
            writer.write(value, 0);
        if (!children.empty())
            writer.write(children, 1);
        writer.endRecord();
    }

    bool operator==(const SampleNode& other) const { return value == other.value && children == other.children; }
};

// A record with a field of every kind the encoding carries.
struct SampleRecord : sdkzif::TteStructBase
{
    int32_t count = 0;                                          // 0, required
    int64_t stamp = 0;                                          // 1
    bool flag = false;                                          // 2
    double price = 0;                                           // 3
    float ratio = 0;                                            // 4
    std::string text;                                           // 5
    std::vector<char> blob;                                     // 6
    SampleItem item;                                            // 7, always written
    std::vector<SampleItem> items;                              // 8
    std::vector<int32_t> numbers;                               // 9
    std::vector<double> prices;                                 // 10
    std::vector<std::string> words;                             // 11
    std::map<int32_t, int64_t> counters;                        // 12
    std::map<std::string, bool> switches;                       // 13
    std::map<std::string, SampleItem> itemsByName;              // 14
    std::map<std::string, std::vector<std::string>> groups;     // 15
    std::map<int32_t, std::map<int32_t, int64_t>> nestedCounts;  // 16
    std::map<std::string, double> amounts;                      // 17
    int16_t small = 0;                                          // 20

    std::string getClassName() const override { return "sample::SampleRecord"; }

    void readFrom(sdkzif::TteReader& reader)
    {
        count = 0;
        stamp = 0;
        flag = false;
        price = 0;
        ratio = 0;
        text.clear();
        blob.clear();
        small = 0;
        reader.beginRecord();
        reader.read(count, 0, true);
        reader.read(stamp, 1, false);
        // The bool travels as a char. Any nonzero byte reads as true, and when tag 2 is absent the
        // reset false stays.
        char flagByte = flag ? 1 : 0;
        reader.read(flagByte, 2, false);
        flag = flagByte != 0;
        reader.read(price, 3, false);
        reader.read(ratio, 4, false);
        reader.read(text, 5, false);
        reader.read(blob, 6, false);
        reader.read(item, 7, false);
        reader.read(items, 8, false);
        reader.read(numbers, 9, false);
        reader.read(prices, 10, false);
        reader.read(words, 11, false);
        reader.read(counters, 12, false);
        reader.read(switches, 13, false);
        reader.read(itemsByName, 14, false);
        reader.read(groups, 15, false);
        reader.read(nestedCounts, 16, false);
        reader.read(amounts, 17, false);
        // small is read through an int32_t, because the reader widens narrower integer forms into
        // it, then narrowed back to int16_t.
        int32_t smallValue = small;
        // Tags 18 and 19 are unused, so a field there is stepped over by the search for 20 and
        // counted as misplaced.
        reader.read(smallValue, 20, false);
        small = static_cast<int16_t>(smallValue);
        reader.endRecord(precision);
    }

    void writeTo(sdkzif::TteWriter& writer) const
    {
        writer.beginRecord(precision);
        writer.write(count, 0);
        if (stamp != 0)
            writer.write(stamp, 1);
        // The flag goes out as char 1, and only when true.
        if (flag)
            writer.write(char(1), 2);
        if (price != 0)
            writer.write(price, 3);
        if (ratio != 0)
            writer.write(ratio, 4);
        if (!text.empty())
            writer.write(text, 5);
        if (!blob.empty())
            writer.write(blob, 6);
        // item is written even when it holds defaults, so tag 7 is always present.
        writer.write(item, 7);
        if (!items.empty())
            writer.write(items, 8);
        if (!numbers.empty())
            writer.write(numbers, 9);
        if (!prices.empty())
            writer.write(prices, 10);
        if (!words.empty())
            writer.write(words, 11);
        if (!counters.empty())
            writer.write(counters, 12);
        if (!switches.empty())
            writer.write(switches, 13);
        if (!itemsByName.empty())
            writer.write(itemsByName, 14);
        if (!groups.empty())
            writer.write(groups, 15);
        if (!nestedCounts.empty())
            writer.write(nestedCounts, 16);
        if (!amounts.empty())
            writer.write(amounts, 17);
        if (small != 0)
            writer.write(small, 20);
        writer.endRecord();
    }

    bool operator==(const SampleRecord& other) const
    {
        // Floating fields and their containers use the bit comparisons. item, items and
        // itemsByName compare through SampleItem::operator==.
        return count == other.count && stamp == other.stamp && flag == other.flag && sameDouble(price, other.price) &&
               sameFloat(ratio, other.ratio) && text == other.text && blob == other.blob && item == other.item &&
               items == other.items && numbers == other.numbers && sameDoubles(prices, other.prices) &&
               words == other.words && counters == other.counters && switches == other.switches &&
               itemsByName == other.itemsByName && groups == other.groups && nestedCounts == other.nestedCounts &&
               sameDoubles(amounts, other.amounts) && small == other.small;
    }
};

// Encodes a record at the top level (no struct heads), as an event body or a cached blob is.
template <typename Record>
std::vector<char> encodeTopLevel(const Record& record)
{
    sdkzif::TteWriter writer;
    record.writeTo(writer);
    return writer.toBytes();
}

template <typename Record>
void decodeTopLevel(const std::vector<char>& bytes, Record& record)
{
    sdkzif::TteReader reader(bytes.data(), bytes.size());
    // No readPastTrailingFields follows, so bytes after the record are neither consumed nor judged
    // here.
    record.readFrom(reader);
}

}  // namespace tte_sample
