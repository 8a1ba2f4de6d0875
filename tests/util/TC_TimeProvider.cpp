// The cached clock: it advances while its thread runs, stops promptly, and starts again.
#include "util/TC_TimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "util/TC_TimeUtil.h"

namespace {

using sdkzif::TC_TimeProvider;
using Clock = std::chrono::steady_clock;

// Polls `condition` until it holds or `limit` passes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit) {
    // Measured on the steady clock, so changes to the wall clock cannot stretch or cut short the
    // limit.
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The cached second moves on to the wall clock's next second.
bool cacheAdvances(TC_TimeProvider* provider) {
    // The next whole second of the wall clock. Example: a reading of 1000.4 s gives a target of
    // 1001, which a cache refreshed every 10 ms should reach within about 600 ms, well under the
    // 2500 ms limit.
    const int64_t target = sdkzif::TC_TimeUtil::nowMs() / 1000 + 1;
    return eventually([&] { return provider->getNowSeconds() >= target; }, std::chrono::milliseconds(2500));
}

TEST(TC_TimeProvider, OneInstanceThatRefreshes) {
    // The first getInstance call also starts the refresh thread, which is why isRefreshing already
    // holds here.
    TC_TimeProvider* provider = TC_TimeProvider::getInstance();
    EXPECT_EQ(provider, TC_TimeProvider::getInstance());
    EXPECT_TRUE(provider->isRefreshing());
    EXPECT_TRUE(cacheAdvances(provider));
    // The cached second is taken from the wall clock, so it may lag it but is never ahead.
    EXPECT_LE(provider->getNowSeconds(), sdkzif::TC_TimeUtil::nowMs() / 1000);
}

TEST(TC_TimeProvider, StopsPromptlyAndStartsAgain) {
    TC_TimeProvider* provider = TC_TimeProvider::getInstance();
    // terminate only asks the thread to stop. The test then polls isThreadAlive, because the
    // thread ends on its own schedule.
    provider->terminate();
    provider->terminate();  // harmless twice
    EXPECT_FALSE(provider->isRefreshing());
    // Bounded only against a thread that never ends: it refreshes every 10 ms.
    EXPECT_TRUE(eventually([&] { return !provider->isThreadAlive(); }, std::chrono::seconds(10)));

    const int64_t frozen = provider->getNowSeconds();
    const int64_t wallBefore = provider->getNowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // With the thread stopped, the cached second stays frozen across 1.1 s.
    EXPECT_EQ(frozen, provider->getNowSeconds());
    EXPECT_GE(provider->getNowMs(), wallBefore + 1000) << "getNowMs reads the system clock";

    EXPECT_EQ(provider, TC_TimeProvider::getInstance());
    // Calling getInstance on a stopped provider restarts refreshing on the same object rather than
    // building a new one.
    EXPECT_TRUE(provider->isRefreshing());
    EXPECT_TRUE(provider->isThreadAlive());
    EXPECT_TRUE(cacheAdvances(provider));
}

TEST(TC_TimeProvider, ImmediateRestartKeepsOneRunningThread) {
    TC_TimeProvider* provider = TC_TimeProvider::getInstance();
    // Each terminate is followed at once by getInstance, possibly before the old thread has
    // exited. Afterwards refreshing must still be on and the cache still advancing.
    for (int round = 0; round < 50; ++round) {
        provider->terminate();
        TC_TimeProvider::getInstance();
    }
    EXPECT_TRUE(provider->isRefreshing());
    EXPECT_TRUE(cacheAdvances(provider));
}

TEST(TC_TimeProvider, ConcurrentFirstUseAndReads) {
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([] {
            for (int n = 0; n < 2000; ++n) {
                TC_TimeProvider* provider = TC_TimeProvider::getInstance();
                EXPECT_GT(provider->getNowSeconds(), 0);
                // Every 500 reads each reader stops the thread while the others keep calling
                // getInstance, so stops and restarts race with reads.
                if (n % 500 == 0) provider->terminate();
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    // Whatever the order of those stops and restarts, one getInstance afterwards must leave a
    // cache that still advances.
    EXPECT_TRUE(cacheAdvances(TC_TimeProvider::getInstance()));
}

}  // namespace
