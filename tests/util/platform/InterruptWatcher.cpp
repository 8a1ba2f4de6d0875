#include "util/platform/InterruptWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace {

using sdkzif::platform::InterruptWatcher;

// Counts the reactions; waits for a count with a bound that only a lost interrupt reaches.
class ReactionCounter {
public:
    InterruptWatcher::Reaction reaction() {
        return [this] {
            std::lock_guard<std::mutex> lock(_mutex);
            ++_count;
            _changed.notify_all();
        };
    }
    bool waitFor(int count) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(60), [&] { return _count >= count; });
    }
    int count() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _count;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _count = 0;
};

std::atomic<int> previousHandlerCalls{0};
void previousHandler(int) { ++previousHandlerCalls; }

TEST(InterruptWatcher, EachCtrlCReachesTheReactionOnTheWatcherThread) {
    ReactionCounter counter;
    InterruptWatcher watcher;
    watcher.arm(counter.reaction());
    ASSERT_TRUE(watcher.isArmed());
    std::raise(SIGINT);
    ASSERT_TRUE(counter.waitFor(1));
    std::raise(SIGINT);
    ASSERT_TRUE(counter.waitFor(2));
    watcher.disarm();
    EXPECT_FALSE(watcher.isArmed());
    EXPECT_EQ(counter.count(), 2);
}

// Ctrl-Cs that come while the reaction still runs are counted together by the time the watcher
// reads them: each still gets its call (a second Ctrl-C pressed quickly is not lost).
TEST(InterruptWatcher, CtrlCsThatComeWhileTheReactionRunsEachGetTheirCall) {
    ReactionCounter counter;
    const InterruptWatcher::Reaction count = counter.reaction();
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool gateOpen = false;
    InterruptWatcher watcher;
    watcher.arm([&] {
        count();
        std::unique_lock<std::mutex> lock(gateMutex);
        gateChanged.wait(lock, [&] { return gateOpen; });
    });
    std::raise(SIGINT);
    ASSERT_TRUE(counter.waitFor(1));  // the watcher is held in the first reaction
    std::raise(SIGINT);
    std::raise(SIGINT);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = true;
    }
    gateChanged.notify_all();
    ASSERT_TRUE(counter.waitFor(3));
    watcher.disarm();
    EXPECT_EQ(counter.count(), 3);
}

TEST(InterruptWatcher, DisarmPutsThePreviousHandlerBackAndArmingAgainWorks) {
    previousHandlerCalls = 0;  // counts this run's calls only, also when the test is repeated
    std::signal(SIGINT, &previousHandler);
    ReactionCounter first;
    ReactionCounter second;
    {
        InterruptWatcher watcher;
        watcher.arm(first.reaction());
        watcher.disarm();
        std::raise(SIGINT);
        EXPECT_EQ(previousHandlerCalls.load(), 1);

        watcher.arm(first.reaction());
        watcher.arm(second.reaction());  // armed already: only the reaction changes
        std::raise(SIGINT);
        ASSERT_TRUE(second.waitFor(1));
    }  // the destructor disarms
    std::raise(SIGINT);
    EXPECT_EQ(previousHandlerCalls.load(), 2);
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(second.count(), 1);
    std::signal(SIGINT, SIG_DFL);
}

TEST(InterruptWatcher, DisarmWithoutArmDoesNothing) {
    InterruptWatcher watcher;
    watcher.disarm();
    EXPECT_FALSE(watcher.isArmed());
}

}  // namespace
