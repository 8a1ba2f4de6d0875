// The factor catalogue: two generations of field definitions, changed versions and the season,
// table and market tests.
#include "strategy/data/FactorManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/ENO.h"
#include "common/StrategyException.h"

namespace {

using ryn::FactorManager;

// Builds a catalogue record with only the fields these tests compare set. Markets default to none.
algo::Factor factor(const std::string& name, int32_t type, int64_t version,
                    std::vector<std::string> markets = {}) {
    algo::Factor made;
    made.name = name;
    made.type = type;
    made.version = version;
    made.markets = std::move(markets);
    return made;
}

// The catalogue is a process-wide singleton, so SetUp empties both generations. Without this, one
// test's records would leak into the next.
class FactorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue().setFactors({});
        catalogue().setLocalFactors({});
    }
    static FactorManager& catalogue() { return *FactorManager::getInstance(); }
};

// An unknown name returns ENO_DO_NOT_SUPPORT and leaves the output record untouched. Checking an
// empty season list passes.
TEST_F(FactorManagerTest, EmptyCatalogueKnowsNoField) {
    algo::Factor out = factor("untouched", 1, 7);
    EXPECT_EQ(catalogue().getFactor("close", out), ryn::ENO_DO_NOT_SUPPORT);
    EXPECT_EQ(out.name, "untouched");
    EXPECT_TRUE(catalogue().getChangedFactors().empty());
    EXPECT_FALSE(catalogue().isTableField("close"));
    EXPECT_FALSE(catalogue().isFieldSupportMarket("CS", "close"));
    EXPECT_TRUE(catalogue().checkSeasonFields({}, true));
}

// Lookup by name returns the last record given for "pe" (version 2, type 5), while getFactors
// keeps all three records in their given order.
TEST_F(FactorManagerTest, LaterRecordOfOneNameWinsAndTheListKeepsBoth) {
    catalogue().setFactors({factor("pe", 1, 1), factor("pb", 1, 1), factor("pe", 5, 2)});
    algo::Factor out;
    ASSERT_EQ(catalogue().getFactor("pe", out), ryn::ENO_SUCC);
    EXPECT_EQ(out.version, 2);
    EXPECT_EQ(out.type, 5);
    const std::vector<algo::Factor> listed = catalogue().getFactors();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].version, 1);
}

// A field counts as changed only when it is in both generations with different versions. "fresh"
// (new only) and "dropped" (local only) do not count. "bumped" is listed twice because it appears
// twice in the new generation.
TEST_F(FactorManagerTest, ChangedFactorsNeedBothGenerationsWithDifferentVersions) {
    catalogue().setLocalFactors({factor("same", 1, 3), factor("bumped", 1, 3), factor("dropped", 1, 1)});
    catalogue().setFactors({factor("fresh", 1, 1), factor("bumped", 1, 4), factor("same", 1, 3), factor("bumped", 1, 4)});
    EXPECT_EQ(catalogue().getChangedFactors(), (std::vector<std::string>{"bumped", "bumped"}));
    EXPECT_TRUE(catalogue().isFactorChanged("bumped"));
    EXPECT_FALSE(catalogue().isFactorChanged("same"));
    EXPECT_FALSE(catalogue().isFactorChanged("fresh"));
    EXPECT_FALSE(catalogue().isFactorChanged("dropped"));

    // A new local generation replaces the old one wholesale.
    catalogue().setLocalFactors({factor("same", 1, 9)});
    // The new local generation holds only "same" at version 9. That differs from 3, so "same" is
    // now changed, while "bumped" has no local record and drops out.
    EXPECT_EQ(catalogue().getChangedFactors(), (std::vector<std::string>{"same"}));
}

// With the local generation marked unknown, every in-force field is listed in setFactors order,
// even "same" with equal versions. A name that is not in force is still unchanged.
TEST_F(FactorManagerTest, UnknownLocalGenerationCountsEveryFieldInForceAsChanged) {
    catalogue().setLocalFactors({factor("same", 1, 3)});
    catalogue().setFactors({factor("same", 1, 3), factor("fresh", 1, 1)});
    catalogue().setLocalFactorsUnknown();
    EXPECT_EQ(catalogue().getChangedFactors(), (std::vector<std::string>{"same", "fresh"}));
    EXPECT_FALSE(catalogue().isFactorChanged("absent"));

    // Setting a local generation again ends the unknown state, so equal versions give no change.
    catalogue().setLocalFactors({factor("same", 1, 3)});
    EXPECT_TRUE(catalogue().getChangedFactors().empty());
}

// With the throwing flag false, a table field or an unknown field gives false. With it true, the
// first non-season field in the list ("holders") is named, before "unknown" is reached.
TEST_F(FactorManagerTest, SeasonTableAndMarketTests) {
    catalogue().setFactors({factor("revenue", FactorManager::kSeasonFieldType, 1, {"CS"}),
                            factor("holders", FactorManager::kTableFieldType, 1, {"CS", "HK"})});
    EXPECT_TRUE(catalogue().checkSeasonFields({"revenue"}, true));
    EXPECT_FALSE(catalogue().checkSeasonFields({"revenue", "holders"}, false));
    EXPECT_FALSE(catalogue().checkSeasonFields({"unknown"}, false));
    try {
        catalogue().checkSeasonFields({"revenue", "holders", "unknown"}, true);
        FAIL() << "a table field passed as a season field";
    } catch (const ryn::StrategyException& e) {
        EXPECT_STREQ(e.what(), "field name holders is not season field!");
    }

    EXPECT_TRUE(catalogue().isTableField("holders"));
    EXPECT_FALSE(catalogue().isTableField("revenue"));

    EXPECT_TRUE(catalogue().isFieldSupportMarket("HK", "holders"));
    // The market match is case-sensitive ("cs" fails), and "revenue" lists only CS.
    EXPECT_FALSE(catalogue().isFieldSupportMarket("cs", "holders"));
    EXPECT_FALSE(catalogue().isFieldSupportMarket("HK", "revenue"));
}

// Readers on one thread while another replaces both generations (run under TSan).
TEST_F(FactorManagerTest, ReadersAndRebuildsOnTwoThreads) {
    // Runs 200 rounds. The last leaves local "a" at version 199 and in-force "a" at 200, so after
    // the join only "a" is changed ("b" has no local record).
    std::thread rebuilder([] {
        for (int64_t round = 0; round < 200; ++round) {
            catalogue().setLocalFactors({factor("a", 1, round)});
            catalogue().setFactors({factor("a", 1, round + 1), factor("b", 4, round)});
        }
    });
    for (int round = 0; round < 200; ++round) {
        algo::Factor out;
        catalogue().getFactor("a", out);
        catalogue().getChangedFactors();
        catalogue().checkSeasonFields({"b"}, false);
    }
    rebuilder.join();
    EXPECT_EQ(catalogue().getChangedFactors(), (std::vector<std::string>{"a"}));
}

}  // namespace
