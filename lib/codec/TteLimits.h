#pragma once

#include <cstdint>

namespace sdkzif
{

// The longest string either side of the encoding accepts (100 MiB).
constexpr uint32_t kTteMaxStringLength = 104857600;

// Deepest nesting of records and containers that a reader follows, reading or skipping.
// Deeper input is refused with a decode exception so that hostile input cannot exhaust the stack.
constexpr uint32_t kTteMaxNestingDepth = 100;

// Largest decimal precision a compressed number can carry (four bits).
constexpr uint8_t kTteMaxPrecision = 15;

// Precision byte meaning "no precision": records and streams start with it; doubles and floats
// are then written in their plain IEEE-754 forms.
constexpr uint8_t kTteNoPrecision = 255;

}  // namespace sdkzif
