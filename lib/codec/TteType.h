#pragma once

#include <cstdint>

namespace sdkzif
{

// Type codes carried in the low four bits of every field head of the tag/type encoding.
// Kept as plain integral constants because heads are parsed and compared as raw bytes.
namespace TteType
{
enum : uint8_t
{
    Int8 = 0,          // 1 byte, signed
    Int16 = 1,         // 2 bytes, signed, big-endian
    Int32 = 2,         // 4 bytes, signed, big-endian
    Int64 = 3,         // 8 bytes, signed, big-endian
    Float = 4,         // IEEE-754 single, big-endian
    Double = 5,        // IEEE-754 double, big-endian
    ShortString = 6,   // 1-byte length, then the bytes
    LongString = 7,    // 4-byte big-endian length, then the bytes
    Map = 8,           // count field, then key (tag 0) / value (tag 1) fields
    List = 9,          // count field, then element fields of tag 0
    StructBegin = 10,  // nested record's fields up to a struct-end head
    StructEnd = 11,    // closes a nested record; no value
    Zero = 12,         // the number 0 of any kind, Char 0, bool false; no value
    SimpleList = 13,   // inner head of type 0, count field, raw bytes
    Compressed = 14,   // descriptor byte (precision << 4 | length), then a scaled integer
    Invalid = 15       // never written
};
}  // namespace TteType

}  // namespace sdkzif
