#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "codec/TteLimits.h"
#include "codec/TtePrecisionStack.h"
#include "codec/TteStructBase.h"
#include "codec/TteType.h"

namespace sdkzif
{

// Encoder of the tag/type encoding into an owned buffer that grows to twice the size needed.
// A writer that encodes one record after another clears itself in between and keeps its buffer,
// so records of a size it has seen cost no allocation; reserve() lets a fresh writer start with
// room for a typical record (one allocation instead of one per doubling).
//
// Every typed write takes (value, tag) and writes a head followed by the value in its narrowest
// form: integers take the smallest of zero/int8/int16/int32/int64 that holds them; doubles and
// floats are compressed at the current precision when it is 0..15 (see write(double)), plain
// otherwise. Encoded bytes leave the writer only as a copy (toBytes, or getBuffer/getLength).
//
// ---------------------------------------------------------------------------------------------
// Record contract (what the record, vector and map templates below need of a record type T):
//   - T derives publicly from TteStructBase;
//   - T has an ordinary (non-virtual) const member  void writeTo(sdkzif::TteWriter& writer) const
//     that:
//       1. calls writer.beginRecord(precision)   (push, make the record's precision current),
//       2. writes its fields in strictly ascending tag order with writer.write(field, tag),
//          leaving out fields at their defaults except required / always-written ones,
//          bool fields as char 0 / 1,
//       3. calls writer.endRecord()              (pop);
//     it writes no struct-begin head and no struct-end byte: write(record, tag) adds them.
// Lists and maps of records, of containers and of scalars need no code of their own.
// ---------------------------------------------------------------------------------------------
class TteWriter
{
public:
    TteWriter() = default;
    TteWriter(const TteWriter&) = delete;
    TteWriter& operator=(const TteWriter&) = delete;
    TteWriter(TteWriter&&) = default;
    TteWriter& operator=(TteWriter&&) = default;
    ~TteWriter() = default;

    // Room for events of typical size: the writers of the event paths reserve it.
    static constexpr uint64_t kEventCapacity = 1024;

    // ---- buffer ----
    // Makes the capacity at least `capacity` bytes, keeping what was written.
    void reserve(uint64_t capacity);
    // Forgets the bytes written and the saved precisions, keeping the buffer for the next encode.
    void clear();

    // ---- output ----
    std::vector<char> toBytes() const;
    const char* getBuffer() const { return reinterpret_cast<const char*>(buffer_.get()); }
    uint64_t getLength() const { return used_; }
    uint64_t getCapacity() const { return capacity_; }

    // ---- heads ----
    void writeHead(uint8_t type, uint8_t tag);

    // ---- scalars, strings, byte blocks ----
    void write(char value, uint8_t tag);
    void write(int16_t value, uint8_t tag);
    void write(int32_t value, uint8_t tag);
    void write(int64_t value, uint8_t tag);
    // Compressed when the current precision is 0..15 and the scaled value fits 16 bits.
    void write(float value, uint8_t tag);
    // Compressed when the current precision is 0..15 (a value with no compressed form, not finite
    // or beyond int64 once scaled, is written plain); plain IEEE-754 otherwise.
    void write(double value, uint8_t tag);
    // Short form up to 255 bytes, long form up to kTteMaxStringLength; longer raises
    // TteDecodeInvalidValue before anything is written.
    void write(const std::string& value, uint8_t tag);
    // Simple list: head, 0x00, length as an int32 field of tag 0, the bytes.
    void write(const std::vector<char>& value, uint8_t tag);

    // ---- compressed numbers at the current precision ----
    void writeDoubleCompress(double value, uint8_t tag);
    void writeFloatCompress(float value, uint8_t tag);

    // ---- nested records, vectors and maps (record contract above) ----
    template <typename Record>
    std::enable_if_t<std::is_base_of<TteStructBase, Record>::value> write(const Record& record, uint8_t tag);
    template <typename Element, typename Allocator>
    void write(const std::vector<Element, Allocator>& elements, uint8_t tag);
    template <typename Key, typename Value, typename Compare, typename Allocator>
    void write(const std::map<Key, Value, Compare, Allocator>& entries, uint8_t tag);

    // ---- precision ----
    // The current precision, unsigned: 255 counts as above 15, so it selects the plain forms.
    uint8_t getPrecision() const { return precision_; }
    void setPrecision(uint8_t precision) { precision_ = precision; }
    void pushPrecision();
    void popPrecision();
    // The record bracket: push and make the record's precision current ...
    void beginRecord(uint8_t recordPrecision);
    // ... and restore the enclosing precision.
    void endRecord();

private:
    // Room for count more bytes at the end, counted as written; the caller fills them.
    unsigned char* makeRoom(uint64_t count)
    {
        if (capacity_ - used_ < count)
        {
            grow(count);
        }
        unsigned char* destination = buffer_.get() + used_;
        used_ += count;
        return destination;
    }
    // Grows to twice used_ + count (the buffer growth rule).
    void grow(uint64_t count);
    void reallocate(uint64_t capacity);
    void appendByte(uint8_t byte) { *makeRoom(1) = byte; }
    void appendBytes(const void* bytes, uint64_t count);
    void writeCompressed(int64_t scaled, uint8_t tag);
    void writePlainFloat(float value, uint8_t tag);
    void writePlainDouble(double value, uint8_t tag);

    template <typename Value>
    void writeElement(const Value& value, uint8_t tag)
    {
        write(value, tag);
    }
    void writeElement(bool value, uint8_t tag) { write(static_cast<char>(value ? 1 : 0), tag); }

    std::unique_ptr<unsigned char[]> buffer_;
    uint64_t used_ = 0;
    uint64_t capacity_ = 0;
    uint8_t precision_ = kTteNoPrecision;
    TtePrecisionStack<uint8_t> precisionStack_;
};

inline void TteWriter::writeHead(uint8_t type, uint8_t tag)
{
    if (tag < 15)
    {
        appendByte(static_cast<uint8_t>((tag << 4) | type));
        return;
    }
    unsigned char* head = makeRoom(2);
    head[0] = static_cast<unsigned char>(0xF0 | type);
    head[1] = tag;
}

// ---------------------------------------------------------------------------------------------
// Template members
// ---------------------------------------------------------------------------------------------

template <typename Record>
std::enable_if_t<std::is_base_of<TteStructBase, Record>::value> TteWriter::write(const Record& record, uint8_t tag)
{
    writeHead(TteType::StructBegin, tag);
    record.writeTo(*this);
    appendByte(TteType::StructEnd);  // struct-end head of tag 0
}

template <typename Element, typename Allocator>
void TteWriter::write(const std::vector<Element, Allocator>& elements, uint8_t tag)
{
    writeHead(TteType::List, tag);
    write(static_cast<int32_t>(elements.size()), 0);
    for (const auto& element : elements)
    {
        writeElement(element, 0);
    }
}

template <typename Key, typename Value, typename Compare, typename Allocator>
void TteWriter::write(const std::map<Key, Value, Compare, Allocator>& entries, uint8_t tag)
{
    writeHead(TteType::Map, tag);
    write(static_cast<int32_t>(entries.size()), 0);
    for (const auto& entry : entries)
    {
        writeElement(entry.first, 0);
        writeElement(entry.second, 1);
    }
}

}  // namespace sdkzif
