#pragma once
// The K-bar store's read cache of one bar key: what the disk held for each trade date looked up,
// and the decoded groups of recent dates.
#include <cstdint>
#include <map>

#include "records/algo/KBarGroup.h"

namespace ryn {

struct KBarCacheEntry {
    // Outcome of the disk lookup per trade date: 0 a group was loaded, 12 the date has no
    // database file, 206 the file has no row for the key.
    std::map<int32_t, int32_t> status;
    // The loaded groups (dates of status 0).
    std::map<int32_t, algo::KBarGroup> groups;
    // Oldest trade date whose group a read that ran to its end loaded; 0 while none. A read that
    // failed on an older date draws no conclusion from the later dates it loaded.
    int32_t minDate = 0;
    // Largest count of such a read; 0 while none.
    uint32_t maxCount = 0;
};

}  // namespace ryn
