/*
 * Feeds one watchdog a run of queue sizes: it warns on reaching 2000, then only at 2200 or more,
 * until the queue falls to 200 or below, which restores the 2000 level.
 */
#include "strategy/engine/QueueWatchdog.h"

#include <gtest/gtest.h>

#include <vector>

namespace kolvex3test {
namespace {

TEST(QueueWatchdog, WarnsAt2000ThenFrom2200UntilTheQueueDrainsTo200) {
    struct Step {
        uint64_t queueSize;
        bool warns;
    };
    const std::vector<Step> steps = {
        {1999, false}, {2000, true},  {2100, false}, {2199, false}, {2200, true}, {2500, true},
        {2000, false}, {201, false},  {2000, false}, {200, false},  {1999, false}, {2000, true},
        {150, false},  {2200, true},
    };
    // One watchdog for every step, since each answer depends on the sizes before it.
    ryn::QueueWatchdog watchdog;
    for (size_t index = 0; index < steps.size(); ++index) {
        EXPECT_EQ(watchdog.shouldWarn(steps[index].queueSize), steps[index].warns)
            << "step " << index << " size " << steps[index].queueSize;
    }
}

}  // namespace
}  // namespace kolvex3test
