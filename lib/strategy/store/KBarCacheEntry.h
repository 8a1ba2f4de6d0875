#pragma once
// The K-bar store's read cache of one bar key: what the files held for each trade date looked up,
// the decoded groups of recent dates, and how far back the files hold anything of the key.
//
// Every field is a fact about the files as they are now: the store drops what a save, a dropped
// group or a failed fetch of a date changes, so that a read through the cache answers what a read
// of the files with an empty cache would.
#include <cstdint>
#include <map>

#include "records/algo/KBarGroup.h"

namespace ryn {

struct KBarCacheEntry {
    // Outcome of the file lookup per trade date: 0 a group was loaded, 12 the date has no
    // database file, 206 the file has no row for the key.
    std::map<int32_t, int32_t> status;
    // The loaded groups (dates of status 0).
    std::map<int32_t, algo::KBarGroup> groups;
    // The files hold nothing of the key on any trading day older than this date, down to the
    // oldest day a read walks to while minTradeDate is at least emptyFloor; 0 while unknown. Only a
    // read that walked to that oldest day without failing records it, whatever its count and end
    // time, and a change of an older date drops it.
    int32_t emptyBelow = 0;
    int32_t emptyFloor = 0;
};

}  // namespace ryn
