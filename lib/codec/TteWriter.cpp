#include "codec/TteWriter.h"

#include <cstring>

#include "codec/TteByteOrder.h"
#include "codec/TteCompressedNumber.h"
#include "codec/TteException.h"

namespace sdkzif
{

// ---- buffer --------------------------------------------------------------------------------

void TteWriter::grow(uint64_t count)
{
    // Twice the size needed now, so n bytes cost O(log n) reallocations.
    reallocate(2 * (used_ + count));
}

void TteWriter::reserve(uint64_t capacity)
{
    if (capacity > capacity_)
    {
        reallocate(capacity);
    }
}

void TteWriter::reallocate(uint64_t capacity)
{
    std::unique_ptr<unsigned char[]> grown(new unsigned char[capacity]);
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
    precisionStack_ = TtePrecisionStack<uint8_t>();
}

std::vector<char> TteWriter::toBytes() const
{
    const char* begin = reinterpret_cast<const char*>(buffer_.get());
    return used_ == 0 ? std::vector<char>() : std::vector<char>(begin, begin + used_);
}

// ---- integers ------------------------------------------------------------------------------

void TteWriter::write(char value, uint8_t tag)
{
    if (value == 0)
    {
        writeHead(TteType::Zero, tag);
        return;
    }
    writeHead(TteType::Int8, tag);
    appendByte(static_cast<uint8_t>(value));
}

void TteWriter::write(int16_t value, uint8_t tag)
{
    if (value >= INT8_MIN && value <= INT8_MAX)
    {
        write(static_cast<char>(value), tag);
        return;
    }
    writeHead(TteType::Int16, tag);
    TteByteOrder::store16(makeRoom(2), static_cast<uint16_t>(value));
}

void TteWriter::write(int32_t value, uint8_t tag)
{
    if (value >= INT16_MIN && value <= INT16_MAX)
    {
        write(static_cast<int16_t>(value), tag);
        return;
    }
    writeHead(TteType::Int32, tag);
    TteByteOrder::store32(makeRoom(4), static_cast<uint32_t>(value));
}

void TteWriter::write(int64_t value, uint8_t tag)
{
    if (value >= INT32_MIN && value <= INT32_MAX)
    {
        write(static_cast<int32_t>(value), tag);
        return;
    }
    writeHead(TteType::Int64, tag);
    TteByteOrder::store64(makeRoom(8), static_cast<uint64_t>(value));
}

// ---- floating point ------------------------------------------------------------------------

void TteWriter::writePlainFloat(float value, uint8_t tag)
{
    writeHead(TteType::Float, tag);
    TteByteOrder::store32(makeRoom(4), TteByteOrder::bitsOfFloat(value));
}

void TteWriter::writePlainDouble(double value, uint8_t tag)
{
    writeHead(TteType::Double, tag);
    TteByteOrder::store64(makeRoom(8), TteByteOrder::bitsOfDouble(value));
}

void TteWriter::writeCompressed(int64_t scaled, uint8_t tag)
{
    const uint8_t length = TteCompressedNumber::lengthFor(scaled);
    writeHead(TteType::Compressed, tag);
    appendByte(static_cast<uint8_t>((precision_ << 4) | length));
    unsigned char* bytes = makeRoom(length);
    switch (length)
    {
    case 1:
        bytes[0] = static_cast<unsigned char>(scaled);
        return;
    case 2:
        TteByteOrder::store16(bytes, static_cast<uint16_t>(scaled));
        return;
    case 4:
        TteByteOrder::store32(bytes, static_cast<uint32_t>(scaled));
        return;
    case 8:
        TteByteOrder::store64(bytes, static_cast<uint64_t>(scaled));
        return;
    default:
        return;  // 0: the number is zero and takes no bytes
    }
}

void TteWriter::write(float value, uint8_t tag)
{
    writeFloatCompress(value, tag);
}

void TteWriter::write(double value, uint8_t tag)
{
    writeDoubleCompress(value, tag);
}

void TteWriter::writeDoubleCompress(double value, uint8_t tag)
{
    int64_t scaled = 0;
    if (precision_ <= kTteMaxPrecision && TteCompressedNumber::scaleDouble(value, precision_, scaled))
    {
        writeCompressed(scaled, tag);
        return;
    }
    // No precision, or no compressed form (not finite, or beyond int64 once scaled).
    writePlainDouble(value, tag);
}

void TteWriter::writeFloatCompress(float value, uint8_t tag)
{
    int64_t scaled = 0;
    // A compressed float never takes more than two integer bytes.
    if (precision_ <= kTteMaxPrecision && TteCompressedNumber::scaleFloat(value, precision_, scaled) &&
        scaled >= INT16_MIN && scaled <= INT16_MAX)
    {
        writeCompressed(scaled, tag);
        return;
    }
    writePlainFloat(value, tag);
}

// ---- strings and byte blocks ---------------------------------------------------------------

void TteWriter::write(const std::string& value, uint8_t tag)
{
    const uint64_t size = value.size();
    if (size <= 255)
    {
        writeHead(TteType::ShortString, tag);
        appendByte(static_cast<uint8_t>(size));
        appendBytes(value.data(), size);
        return;
    }
    if (size > kTteMaxStringLength)
    {
        throw TteDecodeInvalidValue(formatTteMessage(kTteLongMessageLength, "invalid string size, tag: %d, size: %u",
                                                     tag, static_cast<uint32_t>(size)));
    }
    writeHead(TteType::LongString, tag);
    TteByteOrder::store32(makeRoom(4), static_cast<uint32_t>(size));
    appendBytes(value.data(), size);
}

void TteWriter::write(const std::vector<char>& value, uint8_t tag)
{
    writeHead(TteType::SimpleList, tag);
    appendByte(0x00);  // inner head: tag 0, type int8
    write(static_cast<int32_t>(value.size()), 0);
    appendBytes(value.data(), value.size());
}

// ---- precision -----------------------------------------------------------------------------

void TteWriter::pushPrecision()
{
    precisionStack_.push(precision_);
}

void TteWriter::popPrecision()
{
    // An unbalanced pop (never done by a record bracket) falls back to "no precision".
    if (!precisionStack_.pop(precision_))
    {
        precision_ = kTteNoPrecision;
    }
}

void TteWriter::beginRecord(uint8_t recordPrecision)
{
    pushPrecision();
    precision_ = recordPrecision;
}

void TteWriter::endRecord()
{
    popPrecision();
}

}  // namespace sdkzif
