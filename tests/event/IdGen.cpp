// Id texts of IdGen: layout, the per-millisecond sequence and its widths, uniqueness across threads.
#include "event/IdGen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/ChinaTimeZone.h"

namespace {

// 2024-01-02 09:30:15 in UTC+8, the zone of this process (ChinaTimeZone.h).
constexpr int64_t kSeconds = 1704159015;

// Builds a fixed time of day, so that genIdAt can be driven at chosen seconds and microseconds
// instead of the clock.
sdkzif::TC_TimeOfDay at(int64_t seconds, int32_t microseconds) {
    sdkzif::TC_TimeOfDay now;
    now.seconds = seconds;
    now.microseconds = microseconds;
    return now;
}

// The millisecond field is the microseconds divided by 1000 with the remainder dropped: 42000
// gives 042, 7999 gives 007, and 999999 gives 999. The sequence is zero-padded to three digits.
TEST(IdGen, LayoutOfTheFirstIdOfAMillisecond) {
    EXPECT_EQ(ryn::IdGen::formatId(kSeconds, 42000, 1), "20240102-093015-042-001");
    EXPECT_EQ(ryn::IdGen::formatId(kSeconds, 7999, 1), "20240102-093015-007-001");
    EXPECT_EQ(ryn::IdGen::formatId(kSeconds, 999999, 12), "20240102-093015-999-012");
}

// Up to 99999 the sequence is padded to at least three digits and otherwise printed at its own
// width. From 100000 on it is padded to ten digits, so 100000 gives "0000100000". UINT32_MAX
// already has ten digits.
TEST(IdGen, SequenceWidths) {
    const struct {
        uint32_t sequence;
        const char* tail;
    } cases[] = {{1, "-001"},       {999, "-999"},        {1000, "-1000"},
                 {9999, "-9999"},   {10000, "-10000"},    {99999, "-99999"},
                 {100000, "-0000100000"}, {4294967295u, "-4294967295"}};
    for (const auto& c : cases) {
        const std::string id = ryn::IdGen::formatId(kSeconds, 0, c.sequence);
        EXPECT_EQ(id, std::string("20240102-093015-000") + c.tail) << c.sequence;
    }
}

// The generator is a process-wide singleton shared with the other tests. 42000 and 42999 µs are
// both millisecond 042, so the second id gets sequence 002. 43000 µs is a new millisecond and
// restarts at 001.
TEST(IdGen, SequenceCountsWithinOneMillisecondOnly) {
    ryn::IdGen& generator = *ryn::IdGen::getInstance();
    // A time no other test uses, so the generator's previous id lies in another millisecond.
    EXPECT_EQ(generator.genIdAt(at(kSeconds + 100, 42000)), "20240102-093155-042-001");
    EXPECT_EQ(generator.genIdAt(at(kSeconds + 100, 42999)), "20240102-093155-042-002");
    EXPECT_EQ(generator.genIdAt(at(kSeconds + 100, 43000)), "20240102-093155-043-001");
    // The same millisecond value in the next second starts again.
    EXPECT_EQ(generator.genIdAt(at(kSeconds + 101, 43000)), "20240102-093156-043-001");
}

// 23 characters is 8 + 1 + 6 + 1 + 3 + 1 + 3, with the dashes at 8, 15 and 19. This expects the
// sequence to stay below 1000 in the generating millisecond, since longer sequences widen the id.
TEST(IdGen, RequestAndInstructionIdsAreAnIdFollowedByTheirLetters) {
    ryn::IdGen& generator = *ryn::IdGen::getInstance();
    const struct {
        std::string id;
        std::string letters;
    } cases[] = {{generator.genReqId(), "V"}, {generator.genInstructionId(), "EOI"}};
    for (const auto& c : cases) {
        // "YYYYMMDD-HHMMSS-mmm-sss" then the letters: digits everywhere but at the separators.
        ASSERT_EQ(c.id.size(), 23u + c.letters.size()) << c.id;
        for (size_t i = 0; i < 23; ++i) {
            const bool separator = i == 8 || i == 15 || i == 19;
            EXPECT_EQ(c.id[i] == '-', separator) << c.id;
            if (!separator) {
                EXPECT_TRUE(c.id[i] >= '0' && c.id[i] <= '9') << c.id;
            }
        }
        EXPECT_EQ(c.id.substr(23), c.letters);
    }
}

// Each thread appends only to its own vector, so filling them needs no lock. The set reaches 8 ×
// 5000 = 40000 entries only if no id was handed out twice.
TEST(IdGen, IdsAreUniqueAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kIdsPerThread = 5000;
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kIdsPerThread; ++i) {
                made[t].push_back(ryn::IdGen::getInstance()->genId());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> unique;
    for (const auto& ids : made) unique.insert(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kIdsPerThread));
}

}  // namespace
