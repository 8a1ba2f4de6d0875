#pragma once

#include <cstdint>

namespace sdkzif
{

// A decoded field head: type code (0..15), field tag (0..255) and how many bytes the head took.
// Tags 0..14 use one byte (tag << 4 | type); larger tags use 0xF0 | type followed by the tag byte.
struct TteHead
{
    uint8_t type = 0;
    uint8_t tag = 0;
    uint8_t size = 0;
};

}  // namespace sdkzif
