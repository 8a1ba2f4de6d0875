/*
 * Exercises a locked double-ended queue whose producers push at either end and whose consumers
 * take from the front, one item at a time or everything at once through swap. pop_front takes a
 * timeout in milliseconds: 0 returns at once, WAIT_FOREVER waits without a bound, and a nonzero
 * wait is only bounded when a value like 20 is given. An optional stop predicate is re-checked
 * whenever waiters are woken by notifyAll, but a queued item is still handed out before the
 * predicate ends the call. A false result means nothing was taken and the output variable keeps
 * its old value.
 */
#include "util/TC_SyncQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using sdkzif::TC_SyncQueue;

TEST(TC_SyncQueue, PopsInPushOrderAndCounts) {
    TC_SyncQueue<std::string> queue;
    queue.push_back("a");
    queue.push_back(std::string("b"));
    EXPECT_EQ(queue.size(), 2u);

    std::string out;
    ASSERT_TRUE(queue.pop_front(out, 0));
    EXPECT_EQ(out, "a");
    ASSERT_TRUE(queue.pop_front(out, 0));
    EXPECT_EQ(out, "b");
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.pop_front(out, 0));
    EXPECT_EQ(out, "b");  // untouched when nothing was taken
}

TEST(TC_SyncQueue, AnItemPushedToTheFrontIsTakenBeforeTheQueuedOnes) {
    TC_SyncQueue<int> queue;
    queue.push_back(1);
    queue.push_back(2);
    // push_front puts 0 ahead of the items already queued, so the swapped-out order is 0, 1, 2.
    queue.push_front(0);
    EXPECT_EQ(queue.size(), 3u);
    std::deque<int> taken;
    queue.swap(taken);
    EXPECT_EQ(taken, (std::deque<int>{0, 1, 2}));
}

TEST(TC_SyncQueue, SwapTakesEverythingAtOnce) {
    TC_SyncQueue<int> queue;
    for (int i = 0; i < 5; ++i) queue.push_back(i);
    // The 99 already in taken is not kept: swap exchanges whole contents rather than appending to
    // them.
    std::deque<int> taken{99};
    queue.swap(taken);
    EXPECT_EQ(taken, (std::deque<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(queue.size(), 0u);
    // Swapping with the now-empty queue hands taken's items back and leaves taken empty.
    queue.swap(taken);
    EXPECT_TRUE(taken.empty());
}

TEST(TC_SyncQueue, TimedWaitOnEmptyQueueGivesUp) {
    TC_SyncQueue<int> queue;
    int out = -1;
    // With a 20 ms limit and no producer, the call returns false once the wait expires and out
    // keeps -1.
    EXPECT_FALSE(queue.pop_front(out, 20));
    EXPECT_EQ(out, -1);
}

TEST(TC_SyncQueue, WaitingPopTakesAnItemPushedLater) {
    TC_SyncQueue<int> queue;
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.push_back(7);
    });
    int out = 0;
    bool taken = false;
    // A spurious wake-up may end one unbounded wait early; the item still arrives.
    while (!taken) taken = queue.pop_front(out, TC_SyncQueue<int>::WAIT_FOREVER);
    producer.join();
    EXPECT_EQ(out, 7);
}

TEST(TC_SyncQueue, StopPredicateIsNeverMissed) {
    TC_SyncQueue<int> queue;
    std::atomic<bool> stopping{false};
    std::atomic<bool> waiterReturned{false};
    std::thread waiter([&] {
        int out = 0;
        // The waiter blocks with an unbounded wait. Only the predicate turning true, together with
        // a wake-up, lets it return false.
        EXPECT_FALSE(queue.pop_front(out, TC_SyncQueue<int>::WAIT_FOREVER, [&] { return stopping.load(); }));
        waiterReturned = true;
    });
    // The sleep gives the waiter time to start blocking, so the check that follows shows the
    // predicate alone did not end the wait early.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(waiterReturned.load());
    stopping = true;
    // Setting the flag alone wakes nobody. notifyAll makes the blocked waiter re-check its
    // predicate.
    queue.notifyAll();
    waiter.join();
    EXPECT_TRUE(waiterReturned.load());

    // A stop already signalled before the wait starts ends it at once.
    int out = 0;
    EXPECT_FALSE(queue.pop_front(out, TC_SyncQueue<int>::WAIT_FOREVER, [] { return true; }));
    // Items still come first.
    queue.push_back(3);
    EXPECT_TRUE(queue.pop_front(out, TC_SyncQueue<int>::WAIT_FOREVER, [] { return true; }));
    EXPECT_EQ(out, 3);
}

TEST(TC_SyncQueue, ConcurrentProducersLoseNothing) {
    TC_SyncQueue<int> queue;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        // Each producer pushes its own range t*2000 to t*2000+1999, so all 16000 values are
        // distinct and any duplicate or loss can be detected.
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) queue.push_back(t * kPerThread + i);
        });
    }
    std::set<int> seen;
    int out = 0;
    // The 10 ms timeout lets the loop keep re-checking the count while the producers are still
    // running.
    while (seen.size() < static_cast<size_t>(kThreads * kPerThread)) {
        if (queue.pop_front(out, 10)) {
            // A false second from insert means the same value was popped twice.
            EXPECT_TRUE(seen.insert(out).second);
        }
    }
    for (std::thread& producer : producers) producer.join();
    EXPECT_EQ(queue.size(), 0u);
}

}  // namespace
