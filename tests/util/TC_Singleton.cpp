// Creation, exit-time destruction and the dead state of TC_Singleton.
#include "util/TC_Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Counts constructor runs across all threads.
std::atomic<int> slowConstructions{0};

class SlowToBuild : public sdkzif::TC_Singleton<SlowToBuild> {
public:
    SlowToBuild() {
        ++slowConstructions;
        // The 20 ms pause keeps the first caller inside the constructor while the other threads
        // arrive, so they all race on the first call.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST(TC_Singleton, ConcurrentFirstCallsConstructOnce) {
    std::vector<std::thread> threads;
    std::vector<SlowToBuild*> seen(8, nullptr);
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = SlowToBuild::getInstance(); });
    }
    for (auto& thread : threads) thread.join();
    // Exactly one construction, and every thread received the same pointer.
    EXPECT_EQ(slowConstructions, 1);
    for (SlowToBuild* instance : seen) EXPECT_EQ(instance, seen[0]);
}

class Destroyable : public sdkzif::TC_Singleton<Destroyable> {};

TEST(TC_Singleton, AccessAfterDestructionRaisesDead) {
    ASSERT_NE(Destroyable::getInstance(), nullptr);
    // destroyInstance leaves the singleton dead rather than empty, so getInstance throws
    // logic_error instead of building a new instance.
    Destroyable::destroyInstance();
    try {
        Destroyable::getInstance();
        FAIL() << "a dead singleton was handed out";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "singleton object has dead.");
    }
    // Dead is final: a second access fails too.
    EXPECT_THROW(Destroyable::getInstance(), std::logic_error);
}

std::atomic<int> staticDestructions{0};
std::atomic<int> staticHeapAllocations{0};

class InStaticStorage : public sdkzif::TC_Singleton<InStaticStorage, sdkzif::CreateStatic> {
public:
    ~InStaticStorage() override { ++staticDestructions; }
    // Any heap allocation of this class is counted, so the test can tell it never happens.
    static void* operator new(size_t size) {
        ++staticHeapAllocations;
        return ::operator new(size);
    }
    static void operator delete(void* pointer) { ::operator delete(pointer); }
    int64_t value = 42;
};

TEST(TC_Singleton, CreateStaticBuildsOutsideTheHeapAndDestroysInPlace) {
    InStaticStorage* instance = InStaticStorage::getInstance();
    EXPECT_EQ(instance->value, 42);
    // The destructor runs in place exactly once, and afterwards the static instance is dead just
    // like a heap one.
    InStaticStorage::destroyInstance();
    EXPECT_EQ(staticDestructions, 1);
    EXPECT_EQ(staticHeapAllocations, 0);
    EXPECT_THROW(InStaticStorage::getInstance(), std::logic_error);
}

std::atomic<int> failuresLeft{1};

class FailsOnce : public sdkzif::TC_Singleton<FailsOnce> {
public:
    FailsOnce() {
        // Post-decrement means the first call sees 1 and throws, leaving 0, so the second call
        // sees 0 and builds.
        if (failuresLeft-- > 0) throw std::runtime_error("not yet");
    }
};

TEST(TC_Singleton, FailedConstructionIsRetriedOnNextCall) {
    // The exception reaches the caller without marking the singleton dead, so the next call
    // constructs it.
    EXPECT_THROW(FailsOnce::getInstance(), std::runtime_error);
    EXPECT_NE(FailsOnce::getInstance(), nullptr);
}

class DestroyedAtExit : public sdkzif::TC_Singleton<DestroyedAtExit> {
public:
    // Exiting with 7 from the destructor shows that it ran during std::exit, so the parent sees 7
    // only if the default lifetime destroys the instance.
    ~DestroyedAtExit() override { std::_Exit(7); }
};

TEST(TC_Singleton, InstanceIsDestroyedAtProcessExit) {
    // Re-executes the test binary for the child, so threads of the parent do not matter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DestroyedAtExit::getInstance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(7), "");
}

class NeverDestroyed
    : public sdkzif::TC_Singleton<NeverDestroyed, sdkzif::CreateUsingNew,
                                  sdkzif::NeverDestroyLifetime> {
public:
    // With NeverDestroyLifetime the destructor must not run at exit, so the child's status stays
    // the 0 passed to std::exit.
    ~NeverDestroyed() override { std::_Exit(7); }
};

TEST(TC_Singleton, NeverDestroyLifetimeKeepsTheInstanceAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            NeverDestroyed::getInstance();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
