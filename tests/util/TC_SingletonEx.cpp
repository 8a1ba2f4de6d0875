// Shared, replaceable instances of TC_SingletonEx.
#include "util/TC_SingletonEx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts every Replaceable built so far in this process; each new instance takes the new count as
// its generation.
std::atomic<int> constructions{0};
// Counts every Replaceable destroyed so far; construction count minus this one is the number of
// instances still alive.
std::atomic<int> destructions{0};

class Replaceable : public sdkzif::TC_SingletonEx<Replaceable> {
public:
    // The first instance gets generation 1 and each later replacement gets one more, so the tests
    // can tell instances apart by this number alone.
    Replaceable() : generation(++constructions) {}
    ~Replaceable() override { ++destructions; }
    int generation;
};

TEST(TC_SingletonEx, ResetBeforeFirstUseCreatesNothing) {
    // Resetting before any instance exists must not build one, so constructions stays at 0 and
    // hasInstance stays false.
    Replaceable::resetInstance();
    EXPECT_EQ(constructions, 0);
    EXPECT_FALSE(Replaceable::hasInstance());
    // The first getInstance call builds the instance lazily, and later calls hand back the same
    // one.
    EXPECT_EQ(Replaceable::getInstance()->generation, 1);
    EXPECT_TRUE(Replaceable::hasInstance());
    EXPECT_EQ(Replaceable::getInstance(), Replaceable::getInstance());
}

TEST(TC_SingletonEx, OldCopyOutlivesTheReset) {
    // This copy shares ownership of the instance, so a reset only drops the singleton's own
    // reference and the object stays alive.
    std::shared_ptr<Replaceable> old = Replaceable::getInstance();
    const int destroyedBefore = destructions;
    Replaceable::resetInstance();
    EXPECT_EQ(destructions, destroyedBefore);
    std::shared_ptr<Replaceable> fresh = Replaceable::getInstance();
    // After the reset, getInstance builds a new instance with the next generation rather than
    // handing back the old one.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->generation, old->generation + 1);
    old.reset();
    // Dropping the last holder is what finally destroys the replaced instance.
    EXPECT_EQ(destructions, destroyedBefore + 1);
}

TEST(TC_SingletonEx, ResetWithoutOtherHoldersDestroysTheOldAtOnce) {
    Replaceable::getInstance();
    const int destroyedBefore = destructions;
    Replaceable::resetInstance();
    // When no outside copy exists, the reset releases the only reference and the old instance is
    // destroyed inside resetInstance itself.
    EXPECT_EQ(destructions, destroyedBefore + 1);
}

TEST(TC_SingletonEx, ConcurrentReadersAndResetsEachGetALiveInstance) {
    // Each test runs in its own process: create the instance first so that every reset replaces one.
    Replaceable::getInstance();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&stop] {
            while (!stop) {
                std::shared_ptr<Replaceable> held = Replaceable::getInstance();
                // Each reader holds its own copy while reading, so a reset running at the same
                // moment cannot destroy the object under it.
                ASSERT_GT(held->generation, 0);
            }
        });
    }
    for (int i = 0; i < 200; ++i) Replaceable::resetInstance();
    stop = true;
    for (auto& reader : readers) reader.join();
    // After 200 replacements and all readers joined, every replaced instance must have been
    // destroyed, leaving exactly the current one alive.
    EXPECT_EQ(constructions - destructions, 1);
}

}  // namespace
