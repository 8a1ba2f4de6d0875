// The heartbeat thread: beats one interval apart starting one interval after the start, and a
// stop that wakes the wait at once but lets a running beat finish.
#include "event/HeartbeatThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using ryn::HeartbeatThread;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

TEST(HeartbeatThread, BeatsOneIntervalAfterTheStartAndThenOneIntervalApart) {
    constexpr auto interval = 100ms;
    std::mutex timesMutex;
    std::vector<Clock::time_point> beats;
    const auto start = Clock::now();
    HeartbeatThread thread(interval, [&] {
        std::lock_guard<std::mutex> lock(timesMutex);
        beats.push_back(Clock::now());
    });
    while ([&] {
        std::lock_guard<std::mutex> lock(timesMutex);
        return beats.size() < 3;
    }()) {
        std::this_thread::sleep_for(5ms);
    }
    thread.stop();
    ASSERT_GE(beats.size(), 3u);
    EXPECT_GE(beats[0] - start, interval);
    EXPECT_GE(beats[1] - beats[0], interval);
    EXPECT_GE(beats[2] - beats[1], interval);
}

TEST(HeartbeatThread, StopWakesALongWaitAtOnceAndMayBeRepeated) {
    std::atomic<int32_t> beats{0};
    HeartbeatThread thread(10s, [&] { ++beats; });
    std::this_thread::sleep_for(20ms);
    const auto start = Clock::now();
    thread.stop();
    EXPECT_LT(Clock::now() - start, 5s);  // a stop that failed to wake it would wait out the 10 s
    thread.stop();
    EXPECT_EQ(0, beats.load());
}

TEST(HeartbeatThread, StopLetsARunningBeatFinish) {
    std::atomic<bool> beatStarted{false};
    std::atomic<bool> beatFinished{false};
    HeartbeatThread thread(1ms, [&] {
        if (beatStarted.exchange(true)) return;
        std::this_thread::sleep_for(100ms);
        beatFinished = true;
    });
    while (!beatStarted.load()) std::this_thread::sleep_for(1ms);
    thread.stop();
    EXPECT_TRUE(beatFinished.load());
}
