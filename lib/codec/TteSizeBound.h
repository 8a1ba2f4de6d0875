#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "codec/TteStructBase.h"

namespace sdkzif
{

// Upper bounds of the bytes a value takes when a writer writes it as one field, head included,
// so that a record can size the writer's buffer once before writing its fields. Generous on
// purpose (every head counted as two bytes, every number at its widest form): a bound only has
// to be cheap and never too small.
//
// A record's bound comes from its member  uint64_t encodedSizeBound() const : the sum of the
// bounds of its fields (the generated records have it).
class TteSizeBound
{
public:
    // A head with a tag byte.
    static constexpr uint64_t kHead = 2;
    // The count field of a list, map or byte block: a head and an int32.
    static constexpr uint64_t kCount = kHead + 4;

    static constexpr uint64_t of(bool) { return kHead + 1; }
    static constexpr uint64_t of(char) { return kHead + 1; }
    static constexpr uint64_t of(int8_t) { return kHead + 1; }
    static constexpr uint64_t of(int16_t) { return kHead + 2; }
    static constexpr uint64_t of(int32_t) { return kHead + 4; }
    static constexpr uint64_t of(int64_t) { return kHead + 8; }
    // Written as an int64.
    static constexpr uint64_t of(uint32_t) { return kHead + 8; }
    // Plain four bytes, or a compressed descriptor and at most two bytes.
    static constexpr uint64_t of(float) { return kHead + 4; }
    // Plain eight bytes, or a compressed descriptor and at most eight bytes.
    static constexpr uint64_t of(double) { return kHead + 1 + 8; }

    // The long form's four length bytes at most.
    static uint64_t of(const std::string& value) { return kHead + 4 + value.size(); }

    // Head, inner head, count field, the bytes.
    static uint64_t of(const std::vector<char>& value) { return kHead + 1 + kCount + value.size(); }

    // Struct-begin head, the fields, struct-end head.
    template <typename Record>
    static std::enable_if_t<std::is_base_of<TteStructBase, Record>::value, uint64_t> of(const Record& record)
    {
        return kHead + record.encodedSizeBound() + 1;
    }

    template <typename Element, typename Allocator>
    static uint64_t of(const std::vector<Element, Allocator>& elements)
    {
        uint64_t bound = kHead + kCount;
        if constexpr (std::is_arithmetic<Element>::value)
        {
            // Every element of a number type has the same bound (and a bool vector hands out
            // proxies, not elements).
            return bound + elements.size() * of(Element{});
        }
        else
        {
            for (const Element& element : elements)
            {
                bound += of(element);
            }
            return bound;
        }
    }

    template <typename Key, typename Value, typename Compare, typename Allocator>
    static uint64_t of(const std::map<Key, Value, Compare, Allocator>& entries)
    {
        uint64_t bound = kHead + kCount;
        for (const auto& entry : entries)
        {
            bound += of(entry.first) + of(entry.second);
        }
        return bound;
    }
};

}  // namespace sdkzif
