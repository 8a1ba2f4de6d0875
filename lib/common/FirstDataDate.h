#pragma once
// The first trade date of the kit's calendars and data: no date walk, range or query reaches before
// it.
#include <cstdint>

namespace ryn {

inline constexpr int32_t kFirstDataDate = 20050101;

}  // namespace ryn
