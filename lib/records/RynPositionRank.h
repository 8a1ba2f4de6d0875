#pragma once
// One entry of a futures position ranking (Python class "PositionRank"); mirrors
// algo::FuturePosition.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynPositionRank {
    std::string name;
    int32_t rank = 0;
    int64_t volume = 0;
    int64_t volumeDiff = 0;
};

}  // namespace ryn
