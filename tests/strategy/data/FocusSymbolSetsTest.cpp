// Focus sets: replaced per analyzer, emptied as a whole, read as copies from another thread.
#include "strategy/data/FocusSymbolSets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using ryn::FocusSymbolSets;

TEST(FocusSymbolSets, SetReplacesAndClearEmptiesAll) {
    FocusSymbolSets sets;
    EXPECT_FALSE(sets.contains("a", "X"));
    sets.set("a", {"X", "Y"});
    sets.set("b", {"Z"});
    sets.set("a", {"Y"});
    EXPECT_FALSE(sets.contains("a", "X"));
    EXPECT_EQ(sets.symbolsOf("a"), (std::set<std::string>{"Y"}));
    EXPECT_EQ(sets.allSymbols(), (std::set<std::string>{"Y", "Z"}));
    sets.clear();
    EXPECT_TRUE(sets.allSymbols().empty());
    EXPECT_TRUE(sets.symbolsOf("b").empty());
}

// The interpreter's thread writes and clears while the I/O thread reads (run under TSan).
TEST(FocusSymbolSets, WriterAndReaderOnTwoThreads) {
    FocusSymbolSets sets;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < 2000; ++round) {
            sets.set("analyzer" + std::to_string(round % 7), {"S" + std::to_string(round)});
            if (round % 100 == 0) sets.clear();
        }
        done = true;
    });
    while (!done) {
        for (const std::string& symbol : sets.allSymbols()) EXPECT_EQ(symbol[0], 'S');
        sets.contains("analyzer1", "S1");
    }
    writer.join();
    EXPECT_EQ(sets.symbolsOf("analyzer5"), (std::set<std::string>{"S1993"}));
}

}  // namespace
