#pragma once
// The data clients' log lines list days and field names with '|' between neighbours.
#include <string>

#include "util/TC_Util.h"

namespace ryn {

// The texts of the items (strings as they are, int32 as decimals) joined by '|'.
template <typename Items>
std::string pipeJoined(const Items& items) {
    return sdkzif::TC_Util::join(items.begin(), items.end(), "|");
}

}  // namespace ryn
