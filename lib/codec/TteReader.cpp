/*
 * Decodes tag/type-encoded fields from borrowed bytes. Each typed read calls findField, which
 * finds the field and consumes its head, then checks the head type, loads the value in the
 * encoding's byte order and moves the position forward. Smaller fields met on the way are stepped
 * over by skipField, which recurses into records, lists and maps under a NestingGuard depth cap.
 * lastFoundTag_ and misplacedFields_ persist across searches and record closes so that
 * out-of-order fields can be counted. Failures raise the TteException family with texts cut to
 * fixed lengths.
 */
#include "codec/TteReader.h"

#include <cstring>

#include "codec/TteByteOrder.h"
#include "util/net/NetworkByteOrder.h"

namespace sdkzif
{

namespace
{

// Reported lengths and counts are printed through %u / %d as 32-bit numbers.
uint32_t low32(uint64_t value)
{
    // Keeps only the low 32 bits, so a length of 2^32 + 5 prints as 5.
    return static_cast<uint32_t>(value);
}

int32_t asSigned32(uint32_t value)
{
    // Values above 2^31 - 1 print negative through %d; for example 0xFFFFFFFF shows as -1.
    return static_cast<int32_t>(value);
}

}  // namespace

TteReader::TteReader(const char* data, uint64_t length) : data_(data), length_(length) {}

// ---- failures ------------------------------------------------------------------------------

void TteReader::throwOverrun() const
{
    // The text reports the input length, not the position or the count that failed.
    throw TteDecodeException(
        formatTteMessage(kTteShortMessageLength, "buffer overflow when peekBuf, over %u.", low32(length_)));
}

void TteReader::throwTooDeep() const
{
    throw TteDecodeException(
        formatTteMessage(kTteShortMessageLength, "nesting deeper than %u levels.", kTteMaxNestingDepth));
}

void TteReader::throwRequired(uint8_t tag, AbsentFieldText text) const
{
    switch (text)
    {
    case AbsentFieldText::TagWithPeriod:
        throw TteDecodeRequireNotExist(
            formatTteMessage(kTteShortMessageLength, "require field not exist, tag: %d.", tag));
    case AbsentFieldText::TagWithHeadSlots:
        // The head type and tag slots show the search's initial 1 and 1 on the absent path.
        throw TteDecodeRequireNotExist(formatTteMessage(
            kTteShortMessageLength, "require field not exist, tag: %d headType: %d, headTag: %d", tag, 1, 1));
    case AbsentFieldText::TagOnly:
        break;
    }
    // TagOnly breaks out of the switch to reach this text; the other two cases throw before
    // getting here.
    throw TteDecodeRequireNotExist(formatTteMessage(kTteShortMessageLength, "require field not exist, tag: %d", tag));
}

void TteReader::throwStructMismatch(uint8_t tag, const TteHead& head) const
{
    throw TteDecodeMismatch(formatTteMessage(kTteShortMessageLength,
                                             "read 'struct' type mismatch, tag: %d, get type: %d, headTag: %d.", tag,
                                             head.type, head.tag));
}

void TteReader::throwVectorMismatch(uint8_t tag, const TteHead& head) const
{
    throw TteDecodeMismatch(
        formatTteMessage(kTteShortMessageLength, "read 'vector' type mismatch, tag: %d, get type: %d.", tag, head.type));
}

void TteReader::throwVectorSize(uint8_t tag, uint32_t count, const TteHead& head) const
{
    // The size texts use the 127-character limit, and the type slot always shows List.
    throw TteDecodeInvalidValue(formatTteMessage(kTteLongMessageLength,
                                                 "invalid size, tag: %d, type: %d, size: %d, headTag: %d", tag,
                                                 TteType::List, asSigned32(count), head.tag));
}

void TteReader::throwMapMismatch(uint8_t tag, const TteHead& head) const
{
    throw TteDecodeMismatch(
        formatTteMessage(kTteShortMessageLength, "read 'map' type mismatch, tag: %d, get type: %d.", tag, head.type));
}

void TteReader::throwMapSize(uint8_t tag, uint32_t count, const TteHead& head) const
{
    throw TteDecodeInvalidValue(formatTteMessage(kTteLongMessageLength, "invalid map, tag: %d, size: %d, headTag: %d",
                                                 tag, asSigned32(count), head.tag));
}

// ---- nesting -------------------------------------------------------------------------------

// ---- raw bytes -----------------------------------------------------------------------------


void TteReader::peekBuf(void* destination, uint64_t count, uint64_t offset) const
{
    // Testing count and offset alone first keeps the sum from wrapping for huge arguments: a count
    // of 2^64 - 1 fails the first test instead of wrapping to a small sum.
    if (count > length_ || offset > length_ || position_ + offset + count > length_)
    {
        throwOverrun();
    }
    // A zero count copies nothing, so destination may be null, such as the data() of an empty
    // vector.
    if (count != 0)
    {
        std::memcpy(destination, data_ + position_ + offset, count);
    }
}

void TteReader::readBuf(void* destination, uint64_t count)
{
    if (count > length_ || position_ + count > length_)
    {
        throw TteDecodeException(
            formatTteMessage(kTteShortMessageLength, "buffer overflow when skip, over %u.", low32(length_)));
    }
    if (count != 0)
    {
        std::memcpy(destination, data_ + position_, count);
    }
    // The position moves only after the check passes, so a failed read leaves it unchanged.
    position_ += count;
}

// ---- heads and skipping --------------------------------------------------------------------


bool TteReader::searchFieldStepping(uint8_t tag, TteHead& head)
{
    // Saved because stepping over a list or map reads its count as a tag-0 field, and that read
    // overwrites lastFoundTag_.
    const int16_t foundBefore = lastFoundTag_;
    bool found = false;
    try
    {
        while (position_ < length_)
        {
            const TteHead next = peekHead();
            // A struct end or a larger tag ends the search without consuming the head, so the
            // position stays on that head.
            if (next.type == TteType::StructEnd || next.tag > tag)
            {
                break;
            }
            // The head is consumed before the tag check, so a match leaves the position at the
            // field's value.
            position_ += next.size;
            if (next.tag == tag)
            {
                head = next;
                found = true;
                break;
            }
            // A field below the one asked for stands where no writer puts it: a record writes
            // its fields in ascending tag order and its reader asks for every one it knows.
            ++misplacedFields_;
            // This may throw part way through a nested value; the catch below then treats the
            // wanted field as absent, and the position stays wherever the skip stopped.
            skipField(next.type);
        }
    }
    catch (const TteDecodeException&)
    {
        // A lower field that cannot be stepped over ends the search: the wanted field is absent.
    }
    // Stepping over a list or map read its count at tag 0: the record's last field found is
    // this one, or still the one found before the search.
    lastFoundTag_ = found ? tag : foundBefore;
    return found;
}

void TteReader::skipField(uint8_t type)
{
    switch (type)
    {
    case TteType::Int8:
        skipBytes(1);
        return;
    case TteType::Int16:
        skipBytes(2);
        return;
    case TteType::Int32:
    case TteType::Float:
        skipBytes(4);
        return;
    case TteType::Int64:
    case TteType::Double:
        skipBytes(8);
        return;
    case TteType::ShortString:
        // One length byte, then that many bytes; a length byte of 5 skips 6. skipBytes does not
        // check the end, so the position may pass length_ until the next bytesAt catches it.
        skipBytes(1 + static_cast<uint64_t>(bytesAt(1)[0]));
        return;
    case TteType::LongString:
        // The 4-byte length is not checked against kTteMaxStringLength here, only by the string
        // read.
        skipBytes(4 + static_cast<uint64_t>(TteByteOrder::load32(bytesAt(4))));
        return;
    case TteType::Map:
    {
        NestingGuard nesting(*this);
        int32_t count = 0;
        // The count is itself a field with tag 0, read through the typed Int32 read, so any
        // integer form or Zero is accepted.
        read(count, 0, true);
        // Each entry is a key field and a value field, so 2 * count fields are skipped. The int64
        // product cannot overflow, and a negative count skips nothing.
        for (int64_t index = 0; index < 2 * static_cast<int64_t>(count); ++index)
        {
            skipOneField();
        }
        return;
    }
    case TteType::List:
    {
        NestingGuard nesting(*this);
        int32_t count = 0;
        read(count, 0, true);
        // A negative count skips nothing.
        for (int32_t index = 0; index < count; ++index)
        {
            skipOneField();
        }
        return;
    }
    case TteType::StructBegin:
    {
        NestingGuard nesting(*this);
        // A nested record is passed over up to and including its own struct-end head.
        skipToStructEnd();
        return;
    }
    // Neither type carries bytes after its head, as the Zero reads below also show.
    case TteType::StructEnd:
    case TteType::Zero:
        return;
    case TteType::SimpleList:
    {
        // A simple list is an inner head that must be Int8, then a count field, then count raw
        // bytes.
        const TteHead inner = peekHead();
        position_ += inner.size;
        if (inner.type != TteType::Int8)
        {
            throw TteDecodeMismatch(formatTteMessage(kTteShortMessageLength,
                                                     "skipField with invalid type, type value: %d, %d, headTag: %d.",
                                                     TteType::SimpleList, inner.type, inner.tag));
        }
        int32_t count = 0;
        read(count, 0, true);
        if (count < 0)
        {
            // A backward move could loop forever over the same bytes.
            throw TteDecodeInvalidValue(
                formatTteMessage(kTteShortMessageLength, "invalid simple list size when skip, size: %d.", count));
        }
        skipBytes(static_cast<uint64_t>(count));
        return;
    }
    case TteType::Compressed:
        // The descriptor's low four bits give the length of the scaled integer; descriptor 0x24
        // skips 1 + 4 bytes. Every length from 0 to 15 passes here, unlike readCompressedInteger.
        skipBytes(1 + static_cast<uint64_t>(bytesAt(1)[0] & 0x0F));
        return;
    default:
        throw TteDecodeMismatch(
            formatTteMessage(kTteShortMessageLength, "skipField with invalid type, type value:%d.", type));
    }
}

void TteReader::skipOneField()
{
    const TteHead head = peekHead();
    // Consuming the head before skipField is required, because skipField expects to start at the
    // value.
    position_ += head.size;
    skipField(head.type);
}

void TteReader::skipToStructEndStepping()
{
    for (;;)
    {
        const TteHead head = peekHead();
        position_ += head.size;
        if (head.type == TteType::StructEnd)
        {
            return;
        }
        skipField(head.type);
    }
}

void TteReader::closeRecordStepping()
{
    // Trailing fields are judged against the last tag the record found. Example: the record found
    // tags 1 and 3, then 5 and 4 follow; 5 is not counted, and 4 is counted because it is not
    // above 5.
    int16_t previous = lastFoundTag_;
    for (;;)
    {
        const TteHead head = peekHead();
        position_ += head.size;
        if (head.type == TteType::StructEnd)
        {
            return;
        }
        notePastField(head.tag, previous);
        skipField(head.type);
    }
}

void TteReader::readPastTrailingFields()
{
    int16_t previous = lastFoundTag_;
    // The walk runs to the end of the input rather than to a struct end, because at the top level
    // nothing is open to close.
    while (position_ < length_)
    {
        const TteHead head = peekHead();
        position_ += head.size;
        if (head.type == TteType::StructEnd)
        {
            // A struct-end head closes nothing here, so it counts as misplaced and the walk goes
            // on past it.
            ++misplacedFields_;
            continue;
        }
        notePastField(head.tag, previous);
        skipField(head.type);
    }
}

// ---- scalars -------------------------------------------------------------------------------

void TteReader::read(char& value, uint8_t tag, bool required)
{
    TteHead head;
    // The Char read ends its absent-field text with a period.
    if (!findField(tag, required, head, AbsentFieldText::TagWithPeriod))
    {
        return;
    }
    switch (head.type)
    {
    case TteType::Int8:
        // bytesAt checks that the byte exists before the position moves past it.
        value = static_cast<char>(bytesAt(1)[0]);
        position_ += 1;
        return;
    case TteType::Zero:
        // A Zero head has no value bytes: the value is 0 and the position stays just after the
        // head.
        value = 0;
        return;
    default:
        throw TteDecodeMismatch(formatTteMessage(kTteShortMessageLength,
                                                 "read 'Char' type mismatch, tag: %d, headTag: %d, get type: %d.", tag,
                                                 head.tag, head.type));
    }
}

void TteReader::read(int32_t& value, uint8_t tag, bool required)
{
    TteHead head;
    // Only the Int32 read adds the head type and tag slots to its absent-field text.
    if (!findField(tag, required, head, AbsentFieldText::TagWithHeadSlots))
    {
        return;
    }
    switch (head.type)
    {
    case TteType::Int8:
        // Narrower forms are sign-extended: an Int8 byte 0xFF gives -1.
        value = static_cast<int8_t>(bytesAt(1)[0]);
        position_ += 1;
        return;
    case TteType::Int16:
        value = static_cast<int16_t>(TteByteOrder::load16(bytesAt(2)));
        position_ += 2;
        return;
    case TteType::Int32:
        value = static_cast<int32_t>(TteByteOrder::load32(bytesAt(4)));
        position_ += 4;
        return;
    case TteType::Zero:
        value = 0;
        return;
    default:
        throw TteDecodeMismatch(formatTteMessage(
            kTteShortMessageLength, "read 'Int32' type mismatch, tag: %d, get type: %d.", tag, head.type));
    }
}

void TteReader::read(int64_t& value, uint8_t tag, bool required)
{
    TteHead head;
    if (!findField(tag, required, head))
    {
        return;
    }
    switch (head.type)
    {
    case TteType::Int8:
        value = static_cast<int8_t>(bytesAt(1)[0]);
        position_ += 1;
        return;
    case TteType::Int16:
        value = static_cast<int16_t>(TteByteOrder::load16(bytesAt(2)));
        position_ += 2;
        return;
    case TteType::Int32:
        value = static_cast<int32_t>(TteByteOrder::load32(bytesAt(4)));
        position_ += 4;
        return;
    case TteType::Int64:
        // Only the Int64 read accepts the 8-byte form; the Int32 read raises a mismatch for it.
        value = static_cast<int64_t>(TteByteOrder::load64(bytesAt(8)));
        position_ += 8;
        return;
    case TteType::Zero:
        value = 0;
        return;
    default:
        throw TteDecodeMismatch(formatTteMessage(kTteShortMessageLength,
                                                 "read 'Int64' type mismatch, tag: %d, headTag: %d, get type: %d.", tag,
                                                 head.tag, head.type));
    }
}

void TteReader::read(float& value, uint8_t tag, bool required)
{
    TteHead head;
    if (!findField(tag, required, head))
    {
        return;
    }
    switch (head.type)
    {
    case TteType::Float:
        // The 4-byte bits are loaded in the encoding's byte order and then reinterpreted as a
        // float.
        value = TteByteOrder::floatFromBits(TteByteOrder::load32(bytesAt(4)));
        position_ += 4;
        return;
    case TteType::Zero:
        value = 0;
        return;
    case TteType::Compressed:
        // A compressed value may also raise precision_ to its own precision.
        readFloatCompress(value, tag);
        return;
    default:
        throw TteDecodeMismatch(formatTteMessage(kTteShortMessageLength,
                                                 "read 'Float' type mismatch, tag: %d, get type: %d, headTag: %d.", tag,
                                                 head.type, head.tag));
    }
}

void TteReader::read(double& value, uint8_t tag, bool required)
{
    TteHead head;
    if (!findField(tag, required, head))
    {
        return;
    }
    switch (head.type)
    {
    case TteType::Float:
        // A Float field is accepted and widened to double.
        value = TteByteOrder::floatFromBits(TteByteOrder::load32(bytesAt(4)));
        position_ += 4;
        return;
    case TteType::Double:
    {
        double networkOrder;
        // Copying through memcpy avoids reading a double from an unaligned address; ntohDouble
        // then converts it from network byte order.
        std::memcpy(&networkOrder, bytesAt(8), sizeof networkOrder);
        value = ntohDouble(networkOrder);
        position_ += 8;
        return;
    }
    case TteType::Zero:
        value = 0;
        return;
    case TteType::Compressed:
        readDoubleCompress(value, tag);
        return;
    default:
        // The slot labelled headType carries the head's tag.
        throw TteDecodeMismatch(formatTteMessage(kTteShortMessageLength,
                                                 "read 'Double' type mismatch, tag: %d, get type: %d, headType: %d.",
                                                 tag, head.type, head.tag));
    }
}

// ---- strings and byte blocks ---------------------------------------------------------------

void TteReader::read(std::string& value, uint8_t tag, bool required)
{
    TteHead head;
    if (!findField(tag, required, head))
    {
        return;
    }
    uint64_t size = 0;
    if (head.type == TteType::ShortString)
    {
        // The single length byte limits a short string to 255 bytes.
        size = bytesAt(1)[0];
        position_ += 1;
    }
    else if (head.type == TteType::LongString)
    {
        const uint32_t announced = TteByteOrder::load32(bytesAt(4));
        position_ += 4;
        // Lengths above 100 MiB are refused before any copy. Smaller lengths still have to fit in
        // the input, which bytesAt checks below.
        if (announced > kTteMaxStringLength)
        {
            throw TteDecodeInvalidValue(formatTteMessage(kTteLongMessageLength,
                                                         "invalid string size, tag: %d, size: %d, headTag: %d", tag,
                                                         asSigned32(announced), head.tag));
        }
        size = announced;
    }
    else
    {
        throw TteDecodeMismatch(formatTteMessage(kTteShortMessageLength,
                                                 "read 'string' type mismatch, tag: %d, get type: %d.", tag, head.type));
    }
    // bytesAt checks that the whole string lies within the input before assign copies it.
    const unsigned char* bytes = bytesAt(size);
    value.assign(reinterpret_cast<const char*>(bytes), size);
    position_ += size;
}

void TteReader::read(std::vector<char>& value, uint8_t tag, bool required)
{
    TteHead head;
    if (!findField(tag, required, head))
    {
        return;
    }
    if (head.type == TteType::List)
    {
        // A byte block sent as a list of Char fields.
        const uint32_t count = readContainerCount();
        // Every element takes at least one head byte, so a count above the input length cannot be
        // met; it is rejected before resize allocates.
        if (count > length_)
        {
            throw TteDecodeInvalidValue(formatTteMessage(kTteLongMessageLength, "invalid size, tag: %d, type: %d, size: %d",
                                                         tag, TteType::List, asSigned32(count)));
        }
        value.resize(count);
        for (uint32_t index = 0; index < count; ++index)
        {
            // Each element is a required tag-0 Char field. Those reads set lastFoundTag_ to 0,
            // which the next line sets back to this field's tag.
            read(value[index], 0, true);
        }
        lastFoundTag_ = tag;
        return;
    }
    if (head.type != TteType::SimpleList)
    {
        throw TteDecodeMismatch(
            formatTteMessage(kTteLongMessageLength, "type mismatch, tag: %d, type: %d", tag, head.type));
    }
    const TteHead inner = peekHead();
    position_ += inner.size;
    // The element type of a simple list must be Int8.
    if (inner.type != TteType::Int8)
    {
        throw TteDecodeMismatch(formatTteMessage(kTteLongMessageLength,
                                                 "type mismatch, tag: %d, type: %d, %d, headTag: %d, hheadTag: %d", tag,
                                                 TteType::SimpleList, inner.type, head.tag, inner.tag));
    }
    // The count is read through readContainerCount, so a negative count becomes a large unsigned
    // value that the check below rejects for any input under 4 GiB.
    const uint32_t size = readContainerCount();
    if (size > length_)
    {
        throw TteDecodeInvalidValue(formatTteMessage(kTteLongMessageLength, "invalid size, tag: %d, type: %d, %d, size: %d",
                                                     tag, TteType::SimpleList, 0, asSigned32(size)));
    }
    value.resize(size);
    // readBuf checks that the bytes remain and skips the copy for size 0.
    readBuf(value.data(), size);
    lastFoundTag_ = tag;
}

// ---- compressed numbers --------------------------------------------------------------------

void TteReader::throwCompressedLength(uint8_t tag, uint8_t precision, uint8_t length) const
{
    // This text is the one left uncut, whatever its length.
    throw TteDecodeMismatch(formatTteMessage(
        kTteUncutMessageLength, "readDoubleCompress error, wrong long-length! Tag: %d, precision: %d, long-length: %d.",
        tag, precision, length));
}

// ---- containers ----------------------------------------------------------------------------

uint32_t TteReader::readContainerCount()
{
    int64_t announced = 0;
    // Any integer form of tag 0 is accepted here, including Zero, which gives 0.
    read(announced, 0, true);
    // Only the low 32 bits count, taken as unsigned.
    return low32(static_cast<uint64_t>(announced));
}

// ---- precision -----------------------------------------------------------------------------

void TteReader::popPrecision()
{
    // An unbalanced pop (never done by a record bracket) falls back to "no precision".
    if (!precisionStack_.pop(precision_))
    {
        // The cast stores 255 as -1, so any real precision from 0 to 15 compares larger.
        precision_ = static_cast<int8_t>(kTteNoPrecision);
    }
}

}  // namespace sdkzif
