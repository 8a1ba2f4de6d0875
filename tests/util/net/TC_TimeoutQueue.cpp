// The time-out queue of connects in progress, on an injected clock.
#include "util/net/TC_TimeoutQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "util/TC_AutoPtr.h"

namespace {

// The id lets each test tell which pushed value the queue handed back to the expiry callback.
struct Item : sdkzif::TC_HandleBase {
    explicit Item(int32_t id) : id(id) {}
    int32_t id;
};
using ItemPtr = sdkzif::TC_AutoPtr<Item>;
using Queue = sdkzif::TC_TimeoutQueue<ItemPtr>;

class TC_TimeoutQueueTest : public ::testing::Test {
protected:
    // The queue lives in a TC_AutoPtr, has a 5000 ms time-out, and reads its time from now_, so
    // each test moves time by changing now_ instead of sleeping.
    TC_TimeoutQueueTest() : queue_(new Queue()) {
        queue_->setTimeout(5000);
        queue_->setClock([this] { return now_; });
    }

    // Runs one expiry pass and returns the ids in the order the callback received them.
    std::vector<int32_t> expire() {
        std::vector<int32_t> expired;
        queue_->timeout([&expired](ItemPtr& item) { expired.push_back(item->id); });
        return expired;
    }

    // Tests only ever add to this start value, so only the differences between times matter.
    int64_t now_ = 1000000;
    sdkzif::TC_AutoPtr<Queue> queue_;
};

// An entry expires only once its age is strictly greater than the time-out: pushed at 1000000, it
// stays at 1005000 and goes at 1005001.
TEST_F(TC_TimeoutQueueTest, EntryExpiresOnlyWhenOlderThanTheTimeOut) {
    ASSERT_TRUE(queue_->push(new Item(1), 1));
    now_ += 5000;
    EXPECT_TRUE(expire().empty());  // exactly 5000 ms old: stays
    now_ += 1;
    EXPECT_EQ(expire(), std::vector<int32_t>{1});  // 5001 ms: expires
    EXPECT_EQ(queue_->size(), 0u);
    EXPECT_TRUE(expire().empty());
}

// A second push with a queued key returns false and changes nothing: the value 7 pushed at 1000000
// still expires at 1005001, and value 70 never appears.
TEST_F(TC_TimeoutQueueTest, PushOfAQueuedKeyKeepsTheFirstTime) {
    ASSERT_TRUE(queue_->push(new Item(7), 7));
    now_ += 3000;
    EXPECT_FALSE(queue_->push(new Item(70), 7));
    now_ += 2001;
    EXPECT_EQ(expire(), std::vector<int32_t>{7});  // counted from the first push, first value
}

// Expiry follows push time, not key: at the check, items 3, 1 and 2 are 5520, 5510 and 5500 ms
// old, while item 4 is only 2500 ms old and stays.
TEST_F(TC_TimeoutQueueTest, ExpiredEntriesGoOldestFirstInOneCall) {
    queue_->push(new Item(3), 3);
    now_ += 10;
    queue_->push(new Item(1), 1);
    now_ += 10;
    queue_->push(new Item(2), 2);
    now_ += 3000;
    queue_->push(new Item(4), 4);  // young
    now_ += 2500;
    EXPECT_EQ(expire(), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(queue_->size(), 1u);
}

// Erase hands back the held value and drops the entry, so it can never expire; erasing it again,
// or erasing an unknown key, gives a null pointer.
TEST_F(TC_TimeoutQueueTest, EraseTakesTheValueOrGivesNull) {
    queue_->push(new Item(5), 5);
    ItemPtr taken = queue_->erase(5);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, 5);
    EXPECT_FALSE(queue_->erase(5));
    EXPECT_FALSE(queue_->erase(6));
    now_ += 10000;
    EXPECT_TRUE(expire().empty());
    EXPECT_TRUE(queue_->push(new Item(5), 5));  // the key may be queued again
}

// Pushes made inside the callback use the unchanged clock, so they are 0 ms old and survive this
// pass.
TEST_F(TC_TimeoutQueueTest, CallbackFailuresAreIgnoredAndTheCallbackMayUseTheQueue) {
    queue_->push(new Item(1), 1);
    queue_->push(new Item(2), 2);
    now_ += 6000;
    std::vector<int32_t> seen;
    queue_->timeout([&](ItemPtr& item) {
        seen.push_back(item->id);
        queue_->push(new Item(10 + item->id), static_cast<uint32_t>(10 + item->id));
        throw std::runtime_error("callback failed");
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(queue_->size(), 2u);  // the two pushed by the callback, not yet expired

    queue_->timeout(Queue::TimeoutCallback());  // an empty callback is ignored as well
}

TEST(TC_TimeoutQueue, DefaultClockKeepsAFreshEntry) {
    sdkzif::TC_AutoPtr<Queue> queue(new Queue());
    queue->push(new Item(1), 1);
    int32_t expired = 0;
    queue->timeout([&expired](ItemPtr&) { ++expired; });
    EXPECT_EQ(expired, 0);
}

}  // namespace
