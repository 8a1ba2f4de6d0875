// Reference counts of TC_HandleBase objects held through TC_AutoPtr.
#include "util/TC_AutoPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using sdkzif::TC_AutoPtr;

// Counts destructions so that a test can tell "deleted once" from "deleted twice" or "leaked".
struct Counted : sdkzif::TC_HandleBase {
    // Holds a pointer to the caller's counter, so the count outlives the object and can be read
    // after deletion.
    explicit Counted(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }
    std::atomic<int>* destroyed_;
};

// Only a distinct run-time type is needed, for dynamicCast to tell the two apart.
struct DerivedCounted : Counted {
    using Counted::Counted;
};

// Takes and drops a handle to itself while being destroyed.
struct SelfReferencing : sdkzif::TC_HandleBase {
    explicit SelfReferencing(int* destroyed) : destroyed_(destroyed) {}
    ~SelfReferencing() override {
        // Wrapping this raises the count from zero while the object is already being deleted. The
        // handle's release must not delete it again, which a destruction count of exactly one
        // confirms.
        TC_AutoPtr<SelfReferencing> self(this);
        ++*destroyed_;
    }
    int* destroyed_;
};

// Construction alone takes no reference; only a handle raises the count.
TEST(TC_AutoPtr, ObjectNeverPlacedInAHandleKeepsCountZero) {
    std::atomic<int> destroyed{0};
    Counted object(&destroyed);
    EXPECT_EQ(object.getRef(), 0);
}

TEST(TC_AutoPtr, ThirdReleaseOfThreeDeletesOnce) {
    std::atomic<int> destroyed{0};
    // The handles live on the heap so that each release happens at a chosen point: the copies
    // raise the count to 3, and each delete lowers it by one.
    auto* first = new TC_AutoPtr<Counted>(new Counted(&destroyed));
    auto* second = new TC_AutoPtr<Counted>(*first);
    auto* third = new TC_AutoPtr<Counted>(*second);
    EXPECT_EQ((*first)->getRef(), 3);
    delete first;
    delete second;
    EXPECT_EQ(destroyed, 0);
    delete third;
    EXPECT_EQ(destroyed, 1);
}

TEST(TC_AutoPtr, SelfAndSameObjectAssignmentKeepCounts) {
    std::atomic<int> destroyed{0};
    TC_AutoPtr<Counted> a(new Counted(&destroyed));
    TC_AutoPtr<Counted> b(a);
    // Assigning through an alias of the same handle, then from another handle to the same object,
    // must leave the count at 2 and the object alive.
    auto& alias = a;
    a = alias;
    EXPECT_EQ(a->getRef(), 2);
    a = b;
    EXPECT_EQ(a->getRef(), 2);
    TC_AutoPtr<Counted> empty;
    // Assigning an empty handle to an empty one keeps it empty and false in a boolean test.
    empty = TC_AutoPtr<Counted>();
    EXPECT_FALSE(empty);
}

TEST(TC_AutoPtr, AssignmentReleasesPreviousObject) {
    std::atomic<int> destroyed{0};
    TC_AutoPtr<Counted> a(new Counted(&destroyed));
    TC_AutoPtr<Counted> b(new Counted(&destroyed));
    // a's object had only a's reference, so dropping it deletes that object, while b's object now
    // has two references.
    a = b;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(b->getRef(), 2);
}

TEST(TC_AutoPtr, DestructorTakingAHandleToItselfDoesNotDeleteAgain) {
    int destroyed = 0;
    { TC_AutoPtr<SelfReferencing> handle(new SelfReferencing(&destroyed)); }
    EXPECT_EQ(destroyed, 1);
}

TEST(TC_AutoPtr, DynamicCastChecksTheRunTimeType) {
    std::atomic<int> destroyed{0};
    TC_AutoPtr<Counted> derived(new DerivedCounted(&destroyed));
    TC_AutoPtr<Counted> plain(new Counted(&destroyed));
    // A successful cast shares the original's count, raising it to 2, and a failed cast gives an
    // empty handle.
    auto cast = TC_AutoPtr<DerivedCounted>::dynamicCast(derived);
    ASSERT_TRUE(cast);
    EXPECT_EQ(derived->getRef(), 2);
    EXPECT_FALSE(TC_AutoPtr<DerivedCounted>::dynamicCast(plain));
    // The implicit upcast compares equal because both handles hold the same object.
    TC_AutoPtr<Counted> upcast = cast;
    EXPECT_TRUE(upcast == derived);
}

TEST(TC_AutoPtr, NullAccessRaisesWithTheTypeName) {
    TC_AutoPtr<Counted> empty;
    EXPECT_TRUE(empty == nullptr);
    try {
        (void)empty.operator->();
        FAIL() << "no exception";
    } catch (const sdkzif::TC_AutoPtrNull_Exception& e) {
        // The message ends with the held type's name in brackets, and the code stays 0.
        EXPECT_STREQ(e.what(), "autoptr null handle error![(anonymous namespace)::Counted]");
        EXPECT_EQ(e.getErrCode(), 0);
    }
    EXPECT_THROW(*empty, sdkzif::TC_AutoPtrNull_Exception);
}

TEST(TC_AutoPtr, ConcurrentCopiesKeepTheCountExact) {
    std::atomic<int> destroyed{0};
    TC_AutoPtr<Counted> shared(new Counted(&destroyed));
    constexpr int kThreads = 8;
    constexpr int kCopies = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Eight threads each copy the shared handle 20000 times, holding up to 64 copies before
        // dropping them together, so increments and decrements overlap across threads.
        threads.emplace_back([&shared] {
            std::vector<TC_AutoPtr<Counted>> held;
            held.reserve(64);
            for (int i = 0; i < kCopies; ++i) {
                held.push_back(shared);
                if (held.size() == 64) held.clear();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Once all copies are gone only the test's own reference remains, so any lost update would
    // show here as a count other than 1.
    EXPECT_EQ(shared->getRef(), 1);
    shared = nullptr;
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
