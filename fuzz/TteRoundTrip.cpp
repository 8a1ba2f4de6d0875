// Builds a record with a field of every kind from the fuzz bytes, writes it, reads it back and
// requires equal values, then writes the decoded record again and requires the same bytes.
// At a precision of 0..15 the floating values are drawn from what that precision represents
// exactly (a scaled integer), so the round trip must be lossless there too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/codec/TteSampleRecords.h"
#include "codec/TteCompressedNumber.h"

namespace
{

// Hands out the fuzz bytes as values; zeros once they run out.
class FuzzBytes
{
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <typename Value>
    Value take()
    {
        Value value{};
        const size_t count = sizeof(Value) < size_ - position_ ? sizeof(Value) : size_ - position_;
        if (count != 0)
            std::memcpy(&value, data_ + position_, count);
        position_ += count;
        return value;
    }

    size_t count(size_t limit) { return take<uint8_t>() % (limit + 1); }

    std::string text()
    {
        const size_t length = take<uint8_t>() % 4 == 0 ? 256 + take<uint8_t>() : count(8);
        std::string value;
        for (size_t index = 0; index < length; ++index)
            value.push_back(static_cast<char>(take<uint8_t>()));
        return value;
    }

    // A precision byte: 0..15, or 255 for plain values.
    uint8_t precision()
    {
        const uint8_t choice = take<uint8_t>() % 17;
        return choice == 16 ? sdkzif::kTteNoPrecision : choice;
    }

    double number(uint8_t precision)
    {
        if (precision == sdkzif::kTteNoPrecision)
            return take<double>();
        // |scaled| < 2^50 keeps value × 10^p within half a unit of the scaled integer.
        const int64_t scaled = take<int64_t>() % (int64_t(1) << 50);
        return static_cast<double>(scaled) /
               static_cast<double>(sdkzif::TteCompressedNumber::kPowersOfTen[precision]);
    }

    float smallNumber(uint8_t precision)
    {
        if (precision == sdkzif::kTteNoPrecision)
            return take<float>();
        const int16_t scaled = take<int16_t>();
        return static_cast<float>(static_cast<double>(scaled)) /
               static_cast<float>(sdkzif::TteCompressedNumber::kPowersOfTen[precision]);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// Fields left out at their default come back as the default: a negative zero reads as zero.
double notNegativeZero(double value)
{
    return value == 0 ? 0.0 : value;
}

tte_sample::SampleItem makeItem(FuzzBytes& bytes)
{
    tte_sample::SampleItem item;
    item.precision = bytes.precision();
    item.id = bytes.take<int32_t>();
    item.name = bytes.text();
    item.value = notNegativeZero(bytes.number(item.precision));
    return item;
}

tte_sample::SampleRecord makeRecord(FuzzBytes& bytes)
{
    tte_sample::SampleRecord record;
    const uint8_t precision = bytes.precision();
    record.precision = precision;
    record.count = bytes.take<int32_t>();
    record.stamp = bytes.take<int64_t>();
    record.flag = bytes.take<uint8_t>() % 2 == 1;
    record.price = notNegativeZero(bytes.number(precision));
    const float ratio = bytes.smallNumber(precision);
    record.ratio = ratio == 0 ? 0.0f : ratio;
    record.text = bytes.text();
    const std::string blob = bytes.text();
    record.blob.assign(blob.begin(), blob.end());
    record.item = makeItem(bytes);
    for (size_t index = bytes.count(4); index > 0; --index)
        record.items.push_back(makeItem(bytes));
    for (size_t index = bytes.count(8); index > 0; --index)
        record.numbers.push_back(bytes.take<int32_t>());
    for (size_t index = bytes.count(8); index > 0; --index)
        record.prices.push_back(bytes.number(precision));
    for (size_t index = bytes.count(4); index > 0; --index)
        record.words.push_back(bytes.text());
    for (size_t index = bytes.count(4); index > 0; --index)
        record.counters[bytes.take<int32_t>()] = bytes.take<int64_t>();
    for (size_t index = bytes.count(4); index > 0; --index)
        record.switches[bytes.text()] = bytes.take<uint8_t>() % 2 == 1;
    for (size_t index = bytes.count(3); index > 0; --index)
        record.itemsByName[bytes.text()] = makeItem(bytes);
    for (size_t index = bytes.count(3); index > 0; --index)
    {
        std::vector<std::string>& group = record.groups[bytes.text()];
        for (size_t member = bytes.count(3); member > 0; --member)
            group.push_back(bytes.text());
    }
    for (size_t index = bytes.count(3); index > 0; --index)
    {
        std::map<int32_t, int64_t>& inner = record.nestedCounts[bytes.take<int32_t>()];
        for (size_t member = bytes.count(3); member > 0; --member)
            inner[bytes.take<int32_t>()] = bytes.take<int64_t>();
    }
    for (size_t index = bytes.count(4); index > 0; --index)
        record.amounts[bytes.text()] = bytes.number(precision);
    record.small = bytes.take<int16_t>();
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes bytes(data, size);
    const tte_sample::SampleRecord record = makeRecord(bytes);
    const std::vector<char> encoded = tte_sample::encodeTopLevel(record);

    tte_sample::SampleRecord decoded;
    tte_sample::decodeTopLevel(encoded, decoded);  // any exception here is a fault
    if (!(decoded == record))
        std::abort();
    if (tte_sample::encodeTopLevel(decoded) != encoded)
        std::abort();
    return 0;
}
