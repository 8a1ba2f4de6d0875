/*
 * Implements the writer's out-of-line members: buffer growth and copying, string and byte-block
 * fields, and precision restore. Every field's bytes are placed through makeRoom or
 * makeRoomForField, which reallocate only when the free capacity is short. clear resets the length
 * and the precision state but keeps the buffer, so one writer can encode record after record.
 */
#include "codec/TteWriter.h"

#include <cstring>

#include "codec/TteException.h"

namespace sdkzif
{

// ---- buffer --------------------------------------------------------------------------------

void TteWriter::grow(uint64_t count)
{
    // Twice the size needed now, so n bytes cost O(log n) reallocations.
    reallocate(2 * (used_ + count));
}

// With used_ 100, a count of 30 grows the buffer to 200 (doubling, for appended records), while a
// count of 500 grows it to exactly 600 (a record's bound).
void TteWriter::growFor(uint64_t count)
{
    reallocate(used_ + (count > used_ ? count : used_));
}

void TteWriter::reserve(uint64_t capacity)
{
    if (capacity > capacity_)
    {
        reallocate(capacity);
    }
}

// Only the first used_ bytes are copied; the old array is freed once buffer_ takes the new one.
void TteWriter::reallocate(uint64_t capacity)
{
    std::unique_ptr<unsigned char[]> grown(new unsigned char[capacity]);
    // A fresh writer has no buffer yet, so the copy is skipped rather than read from a null
    // pointer.
    if (used_ != 0)
    {
        std::memcpy(grown.get(), buffer_.get(), used_);
    }
    buffer_ = std::move(grown);
    capacity_ = capacity;
}

void TteWriter::appendBytes(const void* bytes, uint64_t count)
{
    if (count != 0)
    {
        std::memcpy(makeRoom(count), bytes, count);
    }
}

void TteWriter::clear()
{
    used_ = 0;
    precision_ = kTteNoPrecision;
    // Replacing the stack drops precisions pushed by records that never reached endRecord, so
    // insideRecord is false afterwards.
    precisionStack_ = TtePrecisionStack<uint8_t>();
}

std::vector<char> TteWriter::toBytes() const
{
    const char* begin = reinterpret_cast<const char*>(buffer_.get());
    // An empty writer yields an empty vector without touching the possibly null buffer.
    return used_ == 0 ? std::vector<char>() : std::vector<char>(begin, begin + used_);
}

// ---- strings and byte blocks ---------------------------------------------------------------

void TteWriter::write(const std::string& value, uint8_t tag)
{
    const uint64_t size = value.size();
    // A 10-byte string with tag 3 takes head 0x36, length byte 10 and the bytes: 12 bytes in all.
    if (size <= 255)
    {
        unsigned char* bytes = makeRoomForField(TteType::ShortString, tag, 1 + size);
        bytes[0] = static_cast<unsigned char>(size);
        std::memcpy(bytes + 1, value.data(), size);
        return;
    }
    if (size > kTteMaxStringLength)
    {
        throw TteDecodeInvalidValue(formatTteMessage(kTteLongMessageLength, "invalid string size, tag: %d, size: %u",
                                                     tag, static_cast<uint32_t>(size)));
    }
    unsigned char* bytes = makeRoomForField(TteType::LongString, tag, 4 + size);
    TteByteOrder::store32(bytes, static_cast<uint32_t>(size));
    std::memcpy(bytes + 4, value.data(), size);
}

void TteWriter::write(const std::vector<char>& value, uint8_t tag)
{
    writeHead(TteType::SimpleList, tag);
    appendByte(0x00);  // inner head: tag 0, type int8
    // The count takes the narrowest integer form, so an empty block writes a Zero head here.
    write(static_cast<int32_t>(value.size()), 0);
    appendBytes(value.data(), value.size());
}

// ---- precision -----------------------------------------------------------------------------

void TteWriter::popPrecision()
{
    // An unbalanced pop (never done by a record bracket) falls back to "no precision".
    if (!precisionStack_.pop(precision_))
    {
        precision_ = kTteNoPrecision;
    }
}

}  // namespace sdkzif
