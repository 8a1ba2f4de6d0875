#pragma once
// Watches the length of the engine's event queue in a live run: it warns when 2000 events are
// waiting, then again for every dispatched event while 2200 or more wait, and is armed at 2000
// again only once the queue has drained to 200 or fewer.
#include <cstdint>

namespace ryn {

class QueueWatchdog {
public:
    static constexpr uint64_t FIRST_WARNING_SIZE = 2000;
    static constexpr uint64_t REPEATED_WARNING_SIZE = 2200;
    static constexpr uint64_t REARM_SIZE = 200;

    // Looks at the queue length after a dispatch; true when a warning is due.
    bool shouldWarn(uint64_t queueSize);

    uint64_t threshold() const { return _threshold; }

private:
    uint64_t _threshold = FIRST_WARNING_SIZE;
};

}  // namespace ryn
