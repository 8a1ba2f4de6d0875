#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "codec/TteByteOrder.h"
#include "codec/TteCompressedNumber.h"
#include "codec/TteLimits.h"
#include "codec/TtePrecisionStack.h"
#include "codec/TteStructBase.h"
#include "codec/TteType.h"

namespace sdkzif
{

// Encoder of the tag/type encoding into an owned buffer that grows to twice the size needed.
// A writer that encodes one record after another clears itself in between and keeps its buffer,
// so records of a size it has seen cost no allocation. A generated record that is not nested in
// another sizes the buffer once for all its fields (ensureRoom with the upper bound of
// TteSizeBound), so a fresh writer allocates once per record; reserve() gives a fresh writer
// room for a typical event up front.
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
    // Makes room for `count` more bytes past what was written, keeping it; a record sizes the
    // buffer once with the upper bound of its fields, so its fields never grow it one by one.
    void ensureRoom(uint64_t count)
    {
        if (capacity_ - used_ < count)
        {
            growFor(count);
        }
    }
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
    // Compressed when the current precision is 0..15 and the scaled value fits 16 bits; plain
    // IEEE-754 otherwise.
    void write(float value, uint8_t tag);
    // Compressed when the current precision is 0..15 (through writeDoubleCompress); plain IEEE-754
    // otherwise.
    void write(double value, uint8_t tag);
    // Short form up to 255 bytes, long form up to kTteMaxStringLength; longer raises
    // TteDecodeInvalidValue before anything is written.
    void write(const std::string& value, uint8_t tag);
    // Simple list: head, 0x00, length as an int32 field of tag 0, the bytes.
    void write(const std::vector<char>& value, uint8_t tag);

    // ---- compressed numbers at the current precision ----
    // The compressed form with whatever integer length the scaled value needs (up to 8 bytes, a
    // float too). A value that has no compressed form (no current precision, not finite, or beyond
    // int64 once scaled) is written plain, the one form that keeps it and that every reader accepts.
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
    void pushPrecision() { precisionStack_.push(precision_); }
    void popPrecision();
    // The record bracket: push and make the record's precision current ...
    void beginRecord(uint8_t recordPrecision)
    {
        pushPrecision();
        precision_ = recordPrecision;
    }
    // ... and restore the enclosing precision.
    void endRecord() { popPrecision(); }
    // True between a record's beginRecord and endRecord: a record written there is nested.
    bool insideRecord() const { return precisionStack_.size() != 0; }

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
    // Room for the head of (type, tag) and valueSize bytes after it, with the head stored;
    // gives where the value goes. A field checks the capacity and moves the length once.
    unsigned char* makeRoomForField(uint8_t type, uint8_t tag, uint64_t valueSize)
    {
        if (tag < 15)
        {
            unsigned char* head = makeRoom(1 + valueSize);
            head[0] = static_cast<unsigned char>((tag << 4) | type);
            return head + 1;
        }
        unsigned char* head = makeRoom(2 + valueSize);
        head[0] = static_cast<unsigned char>(0xF0 | type);
        head[1] = tag;
        return head + 2;
    }
    // Grows to twice used_ + count (the buffer growth rule).
    void grow(uint64_t count);
    // Grows to used_ + count for a record's upper bound, or to twice used_ when records are
    // appended one after another, so that appending stays linear.
    void growFor(uint64_t count);
    void reallocate(uint64_t capacity);
    void appendByte(uint8_t byte) { *makeRoom(1) = byte; }
    void appendBytes(const void* bytes, uint64_t count);
    void writeCompressed(int64_t scaled, uint8_t tag);
    // The value scaled at the current precision; false when it has no compressed form there.
    bool scaleAtPrecision(double value, int64_t& scaled) const;
    bool scaleAtPrecision(float value, int64_t& scaled) const;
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

// ---------------------------------------------------------------------------------------------
// Inline members: the heads, numbers and compressed numbers that every record writes
// ---------------------------------------------------------------------------------------------

inline void TteWriter::writeHead(uint8_t type, uint8_t tag)
{
    makeRoomForField(type, tag, 0);
}

inline void TteWriter::write(char value, uint8_t tag)
{
    if (value == 0)
    {
        writeHead(TteType::Zero, tag);
        return;
    }
    *makeRoomForField(TteType::Int8, tag, 1) = static_cast<unsigned char>(value);
}

inline void TteWriter::write(int16_t value, uint8_t tag)
{
    if (value >= INT8_MIN && value <= INT8_MAX)
    {
        write(static_cast<char>(value), tag);
        return;
    }
    TteByteOrder::store16(makeRoomForField(TteType::Int16, tag, 2), static_cast<uint16_t>(value));
}

inline void TteWriter::write(int32_t value, uint8_t tag)
{
    if (value >= INT16_MIN && value <= INT16_MAX)
    {
        write(static_cast<int16_t>(value), tag);
        return;
    }
    TteByteOrder::store32(makeRoomForField(TteType::Int32, tag, 4), static_cast<uint32_t>(value));
}

inline void TteWriter::write(int64_t value, uint8_t tag)
{
    if (value >= INT32_MIN && value <= INT32_MAX)
    {
        write(static_cast<int32_t>(value), tag);
        return;
    }
    TteByteOrder::store64(makeRoomForField(TteType::Int64, tag, 8), static_cast<uint64_t>(value));
}

inline void TteWriter::writePlainFloat(float value, uint8_t tag)
{
    TteByteOrder::store32(makeRoomForField(TteType::Float, tag, 4), TteByteOrder::bitsOfFloat(value));
}

inline void TteWriter::writePlainDouble(double value, uint8_t tag)
{
    TteByteOrder::store64(makeRoomForField(TteType::Double, tag, 8), TteByteOrder::bitsOfDouble(value));
}

inline void TteWriter::writeCompressed(int64_t scaled, uint8_t tag)
{
    const uint8_t length = TteCompressedNumber::lengthFor(scaled);
    unsigned char* bytes = makeRoomForField(TteType::Compressed, tag, 1 + static_cast<uint64_t>(length));
    bytes[0] = static_cast<unsigned char>((precision_ << 4) | length);
    switch (length)
    {
    case 1:
        bytes[1] = static_cast<unsigned char>(scaled);
        return;
    case 2:
        TteByteOrder::store16(bytes + 1, static_cast<uint16_t>(scaled));
        return;
    case 4:
        TteByteOrder::store32(bytes + 1, static_cast<uint32_t>(scaled));
        return;
    case 8:
        TteByteOrder::store64(bytes + 1, static_cast<uint64_t>(scaled));
        return;
    default:
        return;  // 0: the number is zero and takes no bytes
    }
}

inline bool TteWriter::scaleAtPrecision(double value, int64_t& scaled) const
{
    return precision_ <= kTteMaxPrecision && TteCompressedNumber::scaleDouble(value, precision_, scaled);
}

inline bool TteWriter::scaleAtPrecision(float value, int64_t& scaled) const
{
    return precision_ <= kTteMaxPrecision && TteCompressedNumber::scaleFloat(value, precision_, scaled);
}

inline void TteWriter::write(float value, uint8_t tag)
{
    int64_t scaled = 0;
    // A compressed float never takes more than two integer bytes: a larger one goes plain.
    if (scaleAtPrecision(value, scaled) && scaled >= INT16_MIN && scaled <= INT16_MAX)
    {
        writeCompressed(scaled, tag);
        return;
    }
    writePlainFloat(value, tag);
}

inline void TteWriter::write(double value, uint8_t tag)
{
    if (precision_ <= kTteMaxPrecision)
    {
        writeDoubleCompress(value, tag);
        return;
    }
    writePlainDouble(value, tag);
}

inline void TteWriter::writeDoubleCompress(double value, uint8_t tag)
{
    int64_t scaled = 0;
    if (scaleAtPrecision(value, scaled))
    {
        writeCompressed(scaled, tag);
        return;
    }
    writePlainDouble(value, tag);
}

inline void TteWriter::writeFloatCompress(float value, uint8_t tag)
{
    int64_t scaled = 0;
    if (scaleAtPrecision(value, scaled))
    {
        writeCompressed(scaled, tag);
        return;
    }
    writePlainFloat(value, tag);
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
