#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "codec/TteByteOrder.h"
#include "codec/TteCompressedNumber.h"
#include "codec/TteException.h"
#include "codec/TteHead.h"
#include "codec/TteLimits.h"
#include "codec/TtePrecisionStack.h"
#include "codec/TteStructBase.h"
#include "codec/TteType.h"

namespace sdkzif
{

// Decoder of the tag/type encoding over borrowed bytes.
//
// The reader never copies, changes or frees its input; the caller keeps the bytes alive for the
// reader's life. A reader lives for one decode: its position only moves forward.
//
// Every typed read takes (destination, tag, required):
//   - it searches the field of that tag from the position, stepping over fields of smaller tags;
//   - a struct-end head, a larger tag, the end of input, or a decode failure while stepping over
//     a smaller field make the field absent (the position stays where the search stopped);
//   - absent and required raises TteDecodeRequireNotExist; absent and optional leaves the
//     destination exactly as it was;
//   - a head type the read does not accept raises TteDecodeMismatch (even when optional).
// Fields are therefore found only in ascending tag order.
//
// ---------------------------------------------------------------------------------------------
// Record contract (what the record, vector and map templates below need of a record type T):
//   - T derives publicly from TteStructBase and is default-constructible (fields at their
//     defaults, precision 255): vector resizes and map entries construct elements that way;
//   - T has an ordinary (non-virtual) member  void readFrom(sdkzif::TteReader& reader)  that:
//       1. resets whichever of its fields it resets,
//       2. calls reader.beginRecord()            (push the precision, start from 255),
//       3. reads its fields in strictly ascending tag order with reader.read(field, tag, required),
//          bool fields through a char temporary (true when not 0),
//       4. calls reader.endRecord(precision)     (store the precision byte, pop);
//     it never consumes the struct-end head that closes a nested record (every field read stops
//     at one), and it lets decode exceptions pass (step 4 is then skipped);
//   - T has  void writeTo(sdkzif::TteWriter& writer) const  (see TteWriter.h);
//   - T overrides  std::string getClassName() const.
// Nested records, vectors and maps of records, and containers of containers then need no code
// of their own: read(T&, tag, required) picks the right template by the static type.
// ---------------------------------------------------------------------------------------------
class TteReader
{
public:
    TteReader(const char* data, uint64_t length);

    TteReader(const TteReader&) = delete;
    TteReader& operator=(const TteReader&) = delete;

    // ---- stream state ----
    const char* getData() const { return data_; }
    uint64_t getLength() const { return length_; }
    uint64_t getPosition() const { return position_; }
    // How many fields were read past where no writer puts them: a field a search stepped over
    // (its tag below the one asked for), and a field left at the end of a record (read past by
    // its close or by readPastTrailingFields) whose tag is not above the field before it (the
    // last one the record read, then the one read past before). Since every search stops at a
    // larger tag, fields left at the end in ascending order have tags above every tag the record
    // asked for: they are a newer writer's and are not counted. A stored form that must be read
    // whole checks it is 0 (see ryn::requireReadWhole).
    uint64_t getMisplacedFields() const { return misplacedFields_; }

    // ---- raw bytes ----
    // Copies count bytes starting offset bytes after the position; the position does not move.
    void peekBuf(void* destination, uint64_t count, uint64_t offset = 0) const;
    // Copies count bytes from the position and moves past them.
    void readBuf(void* destination, uint64_t count);

    // ---- heads and skipping ----
    // The head at the position; the position does not move.
    TteHead peekHead() const;
    // Finds the field of the tag (see the class comment); on success the head is consumed.
    bool searchField(uint8_t tag, TteHead& head);
    // Steps over one value whose head has been consumed.
    void skipField(uint8_t type);
    // Consumes one head and steps over its value.
    void skipOneField();
    // Consumes heads and values up to and including the struct-end head of this level.
    void skipToStructEnd();
    // Reads past the fields left after a top-level record's read, up to the end of the input,
    // counting as misplaced those that are not a newer writer's (see getMisplacedFields) and a
    // struct-end head, which closes nothing at the top. A field cut off by the end raises the
    // overrun; a skip may leave the position past the end, which the caller checks.
    void readPastTrailingFields();

    // ---- scalars, strings, byte blocks ----
    void read(char& value, uint8_t tag, bool required);
    void read(int32_t& value, uint8_t tag, bool required);
    void read(int64_t& value, uint8_t tag, bool required);
    void read(float& value, uint8_t tag, bool required);
    void read(double& value, uint8_t tag, bool required);
    void read(std::string& value, uint8_t tag, bool required);
    void read(std::vector<char>& value, uint8_t tag, bool required);

    // ---- compressed numbers (head of type 14 already consumed) ----
    void readDoubleCompress(double& value, uint8_t tag);
    void readFloatCompress(float& value, uint8_t tag);

    // ---- nested records, vectors and maps (record contract above) ----
    template <typename Record>
    std::enable_if_t<std::is_base_of<TteStructBase, Record>::value> read(Record& record, uint8_t tag,
                                                                         bool required);
    template <typename Element, typename Allocator>
    void read(std::vector<Element, Allocator>& elements, uint8_t tag, bool required);
    template <typename Key, typename Value, typename Compare, typename Allocator>
    void read(std::map<Key, Value, Compare, Allocator>& entries, uint8_t tag, bool required);

    // ---- precision ----
    // The current precision, signed: 255 reads as -1 (none yet), so any real precision is larger.
    int8_t getPrecision() const { return precision_; }
    void setPrecision(int8_t precision) { precision_ = precision; }
    void pushPrecision() { precisionStack_.push(precision_); }
    void popPrecision();
    // The record bracket: push and start from "no precision" ...
    void beginRecord()
    {
        pushPrecision();
        precision_ = static_cast<int8_t>(kTteNoPrecision);
    }
    // ... then store the precision that the record's compressed fields reached, and pop.
    void endRecord(uint8_t& recordPrecision)
    {
        recordPrecision = static_cast<uint8_t>(precision_);
        popPrecision();
    }

private:
    // Counts one level of nesting for as long as it lives; refuses more than kTteMaxNestingDepth.
    class NestingGuard
    {
    public:
        explicit NestingGuard(TteReader& reader) : reader_(reader)
        {
            if (reader_.nestingDepth_ >= kTteMaxNestingDepth)
            {
                reader_.throwTooDeep();
            }
            ++reader_.nestingDepth_;
        }
        ~NestingGuard() { --reader_.nestingDepth_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        TteReader& reader_;
    };

    // How a read words the exception for an absent required field: most say just the tag; the
    // Char read ends the text with a period; the Int32 read adds the head type and tag slots.
    enum class AbsentFieldText : uint8_t
    {
        TagOnly,
        TagWithPeriod,
        TagWithHeadSlots,
    };

    // The prologue of every typed read: finds the field of the tag and consumes its head. An
    // absent field raises the "required" error when required, else gives false.
    bool findField(uint8_t tag, bool required, TteHead& head, AbsentFieldText text = AbsentFieldText::TagOnly);

    // The field search past its common case: steps over smaller fields, stops at the end.
    bool searchFieldStepping(uint8_t tag, TteHead& head);

    const unsigned char* bytesAt(uint64_t count) const;
    uint64_t bytesLeft() const { return position_ < length_ ? length_ - position_ : 0; }
    uint32_t readContainerCount();
    void skipBytes(uint64_t count) { position_ += count; }
    void readCompressedInteger(uint8_t tag, int64_t& scaled, uint8_t& precision);

    template <typename Value>
    void readElement(Value& value, uint8_t tag);
    void readElement(bool& value, uint8_t tag);
    template <typename Element, typename Allocator>
    void readElementAt(std::vector<Element, Allocator>& elements, std::size_t index);

    // Consumes heads and values up to and including the struct-end head, past the common case.
    void skipToStructEndStepping();
    // The common case of a record's end: a short struct-end head next, consumed (true).
    bool takeShortStructEnd();
    // The close of a nested record that readFrom has read: skipToStructEnd, counting as
    // misplaced the fields read past that are not a newer writer's.
    void closeRecord();
    void closeRecordStepping();
    // One field read past at the end of a record: misplaced unless its tag is above `previous`
    // (the tag of the field before it), which becomes its tag.
    void notePastField(uint8_t tag, int16_t& previous)
    {
        if (tag <= previous)
        {
            ++misplacedFields_;
        }
        previous = tag;
    }

    [[noreturn]] void throwOverrun() const;
    [[noreturn]] void throwTooDeep() const;
    [[noreturn]] void throwCompressedLength(uint8_t tag, uint8_t precision, uint8_t length) const;
    [[noreturn]] void throwRequired(uint8_t tag, AbsentFieldText text) const;
    [[noreturn]] void throwStructMismatch(uint8_t tag, const TteHead& head) const;
    [[noreturn]] void throwVectorMismatch(uint8_t tag, const TteHead& head) const;
    [[noreturn]] void throwVectorSize(uint8_t tag, uint32_t count, const TteHead& head) const;
    [[noreturn]] void throwMapMismatch(uint8_t tag, const TteHead& head) const;
    [[noreturn]] void throwMapSize(uint8_t tag, uint32_t count, const TteHead& head) const;

    const char* data_;
    uint64_t length_;
    uint64_t position_ = 0;
    int8_t precision_ = static_cast<int8_t>(kTteNoPrecision);
    TtePrecisionStack<int8_t> precisionStack_;
    uint32_t nestingDepth_ = 0;
    uint64_t misplacedFields_ = 0;
    // The tag of the last field that a search of the record being read found; kNoFieldFound at
    // the start of each record. A read of a nested record, list, map or byte block sets it back to
    // that field's tag when it ends, so that the searches inside do not change the enclosing
    // record's (see closeRecord). Set on the found path alone: an absent field leaves the larger
    // tag that ended its search for the fields after it to be judged against.
    static constexpr int16_t kNoFieldFound = -1;
    int16_t lastFoundTag_ = kNoFieldFound;
};

// ---------------------------------------------------------------------------------------------
// Inline members (on every field read's path)
// ---------------------------------------------------------------------------------------------

inline const unsigned char* TteReader::bytesAt(uint64_t count) const
{
    // The position may stand past the end after an unchecked skip; the sum cannot overflow
    // because a skip moves at most 4 + 2^32 bytes past a checked position.
    if (count > length_ || position_ + count > length_)
    {
        throwOverrun();
    }
    return reinterpret_cast<const unsigned char*>(data_) + position_;
}

// The common cases inline: the next head is the field asked for, or it shows that the field is
// absent (a struct end, a larger tag, the end of the input). The head is decoded from the bytes
// straight into the caller's head, with no copy of a head struct in between (a struct copied
// through the stack byte by byte stalls the load that reads it back). A smaller field to step
// over takes the loop.
inline bool TteReader::searchField(uint8_t tag, TteHead& head)
{
    if (position_ >= length_)
    {
        return false;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data_) + position_;
    const uint8_t type = bytes[0] & 0x0F;
    const uint8_t shortTag = static_cast<uint8_t>(bytes[0] >> 4);
    if (type == TteType::StructEnd)
    {
        return false;
    }
    const bool longHead = shortTag == 15;
    if (longHead && position_ + 1 >= length_)
    {
        return false;  // a head cut off by the end of the input
    }
    const uint8_t headTag = longHead ? bytes[1] : shortTag;
    if (headTag > tag)
    {
        return false;
    }
    if (headTag < tag)
    {
        return searchFieldStepping(tag, head);
    }
    const uint8_t size = longHead ? 2 : 1;
    position_ += size;
    head.type = type;
    head.tag = headTag;
    head.size = size;
    lastFoundTag_ = tag;
    return true;
}

inline bool TteReader::findField(uint8_t tag, bool required, TteHead& head, AbsentFieldText text)
{
    if (searchField(tag, head))
    {
        return true;
    }
    if (required)
    {
        throwRequired(tag, text);
    }
    return false;
}

inline TteHead TteReader::peekHead() const
{
    const unsigned char* bytes = bytesAt(1);
    TteHead head;
    head.type = bytes[0] & 0x0F;
    if ((bytes[0] >> 4) < 15)
    {
        head.tag = static_cast<uint8_t>(bytes[0] >> 4);
        head.size = 1;
        return head;
    }
    head.tag = bytesAt(2)[1];
    head.size = 2;
    return head;
}

inline bool TteReader::takeShortStructEnd()
{
    if (position_ < length_)
    {
        const uint8_t byte = static_cast<uint8_t>(data_[position_]);
        if ((byte & 0x0F) == TteType::StructEnd && (byte >> 4) != 15)
        {
            position_ += 1;
            return true;
        }
    }
    return false;
}

inline void TteReader::skipToStructEnd()
{
    if (!takeShortStructEnd())
    {
        skipToStructEndStepping();
    }
}

inline void TteReader::closeRecord()
{
    if (!takeShortStructEnd())
    {
        closeRecordStepping();
    }
}

// The descriptor and the scaled integer of a compressed number, one bound check for both.
inline void TteReader::readCompressedInteger(uint8_t tag, int64_t& scaled, uint8_t& precision)
{
    const uint8_t descriptor = bytesAt(1)[0];
    precision = static_cast<uint8_t>(descriptor >> 4);
    const uint8_t length = descriptor & 0x0F;
    switch (length)
    {
    case 0:
        scaled = 0;
        break;
    case 1:
        scaled = static_cast<int8_t>(bytesAt(2)[1]);
        break;
    case 2:
        scaled = static_cast<int16_t>(TteByteOrder::load16(bytesAt(3) + 1));
        break;
    case 4:
        scaled = static_cast<int32_t>(TteByteOrder::load32(bytesAt(5) + 1));
        break;
    case 8:
        scaled = static_cast<int64_t>(TteByteOrder::load64(bytesAt(9) + 1));
        break;
    default:
        throwCompressedLength(tag, precision, length);
    }
    position_ += 1 + static_cast<uint64_t>(length);
}

inline void TteReader::readDoubleCompress(double& value, uint8_t tag)
{
    int64_t scaled = 0;
    uint8_t precision = 0;
    readCompressedInteger(tag, scaled, precision);
    value = static_cast<double>(scaled) / static_cast<double>(TteCompressedNumber::kPowersOfTen[precision]);
    if (static_cast<int8_t>(precision) > precision_)
    {
        precision_ = static_cast<int8_t>(precision);
    }
}

inline void TteReader::readFloatCompress(float& value, uint8_t tag)
{
    int64_t scaled = 0;
    uint8_t precision = 0;
    readCompressedInteger(tag, scaled, precision);
    value = static_cast<float>(static_cast<double>(scaled)) /
            static_cast<float>(TteCompressedNumber::kPowersOfTen[precision]);
    if (static_cast<int8_t>(precision) > precision_)
    {
        precision_ = static_cast<int8_t>(precision);
    }
}

// ---------------------------------------------------------------------------------------------
// Template members
// ---------------------------------------------------------------------------------------------

template <typename Record>
std::enable_if_t<std::is_base_of<TteStructBase, Record>::value> TteReader::read(Record& record, uint8_t tag,
                                                                                bool required)
{
    TteHead head;
    if (!findField(tag, required, head))
    {
        return;
    }
    if (head.type != TteType::StructBegin)
    {
        throwStructMismatch(tag, head);
    }
    NestingGuard nesting(*this);
    lastFoundTag_ = kNoFieldFound;
    record.readFrom(*this);
    // Drops the fields the record does not know and the struct-end head of this level.
    closeRecord();
    lastFoundTag_ = tag;
}

template <typename Element, typename Allocator>
void TteReader::read(std::vector<Element, Allocator>& elements, uint8_t tag, bool required)
{
    TteHead head;
    if (!findField(tag, required, head))
    {
        return;
    }
    if (head.type != TteType::List)
    {
        throwVectorMismatch(tag, head);
    }
    const uint32_t count = readContainerCount();
    if (count > length_)
    {
        throwVectorSize(tag, count, head);
    }
    NestingGuard nesting(*this);
    if (count <= elements.size() || count <= bytesLeft())
    {
        // Size once, then overwrite in place: old elements below count are reused.
        elements.reserve(count);
        elements.resize(count);
        for (std::size_t index = 0; index < count; ++index)
        {
            readElementAt(elements, index);
        }
        lastFoundTag_ = tag;
        return;
    }
    // More elements announced than bytes left: every element takes at least one byte, so the
    // read must fail. Grow only as elements actually arrive, so a corrupt count cannot make the
    // reader allocate beyond what the input holds; the failure raised is the element's own.
    for (std::size_t index = 0; index < count; ++index)
    {
        if (index == elements.size())
        {
            elements.emplace_back();
        }
        readElementAt(elements, index);
    }
    lastFoundTag_ = tag;
}

template <typename Key, typename Value, typename Compare, typename Allocator>
void TteReader::read(std::map<Key, Value, Compare, Allocator>& entries, uint8_t tag, bool required)
{
    TteHead head;
    if (!findField(tag, required, head))
    {
        return;
    }
    if (head.type != TteType::Map)
    {
        throwMapMismatch(tag, head);
    }
    const uint32_t count = readContainerCount();
    if (count > length_)
    {
        throwMapSize(tag, count, head);
    }
    NestingGuard nesting(*this);
    entries.clear();
    for (uint32_t index = 0; index < count; ++index)
    {
        // A fresh pair per entry: nothing carries over from the previous one.
        std::pair<Key, Value> entry{};
        readElement(entry.first, 0);
        readElement(entry.second, 1);
        // Unique insertion: for a repeated key the first occurrence stays.
        entries.emplace_hint(entries.end(), std::move(entry));
    }
    lastFoundTag_ = tag;
}

template <typename Value>
void TteReader::readElement(Value& value, uint8_t tag)
{
    read(value, tag, true);
}

inline void TteReader::readElement(bool& value, uint8_t tag)
{
    char byte = 0;
    read(byte, tag, true);
    value = byte != 0;
}

template <typename Element, typename Allocator>
void TteReader::readElementAt(std::vector<Element, Allocator>& elements, std::size_t index)
{
    if constexpr (std::is_same<Element, bool>::value)
    {
        // std::vector<bool> hands out proxies, not references.
        bool value = false;
        readElement(value, 0);
        elements[index] = value;
    }
    else
    {
        readElement(elements[index], 0);
    }
}

}  // namespace sdkzif
