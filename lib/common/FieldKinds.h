#pragma once
// The kind number of a data field's definition (the `type` of its algo::Factor record): it decides
// which local store keeps the field and which requests fetch it.
#include <cstdint>

namespace ryn {

inline constexpr int32_t kSeasonFieldKind = 4;
inline constexpr int32_t kDailyFieldKind = 5;
inline constexpr int32_t kSeasonTableFieldKind = 10;
inline constexpr int32_t kDailyTableFieldKind = 11;

}  // namespace ryn
