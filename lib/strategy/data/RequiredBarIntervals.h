#pragma once
// The bar intervals a strategy requires, with the number of trading days each must reach back,
// and the set of their spans in seconds. Filled on the interpreter's thread; read also by the
// bar-host client's preparation (preparation thread) and its live-bar handling (I/O thread), so
// every access holds one lock and readers get copies. Entries only grow.
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "records/algo/BarInterval.h"

namespace ryn {

class RequiredBarIntervals {
public:
    // Keeps the larger count for an interval already required; otherwise adds the interval,
    // its span, and keeps the list sorted by bar type, then interval.
    void add(int32_t barType, int32_t interval, int32_t count);
    std::vector<algo::BarInterval> intervals() const;
    bool containsSpan(int64_t spanSeconds) const;
    std::set<int64_t> spans() const;

private:
    mutable std::mutex _mutex;
    std::vector<algo::BarInterval> _intervals;
    std::set<int64_t> _spans;
};

}  // namespace ryn
