// The match-time test: local hours and minutes within the configured ranges (TZ=CST-8).
#include "strategy/engine/MatchTime.h"

#include <gtest/gtest.h>

#include "common/DateUtil.h"
#include "strategy/engine/StrategyProxy.h"
#include "support/ChinaTimeZone.h"

namespace kolvex3test {
namespace {

using Range = ryn::StaticConfigManager::MatchTimeRange;

int64_t localTime(const std::string& hhmmss) { return ryn::DateUtil::stampToMs("20240102-" + hhmmss + "-000"); }

TEST(MatchTime, RangesHoldTheirBoundMinutes) {
    struct Case {
        std::vector<Range> ranges;
        std::string time;
        bool inRange;
    };
    const std::vector<Range> morning = {{9, 30, 11, 30}};
    const std::vector<Range> withinOneHour = {{13, 5, 13, 20}};
    const std::vector<Range> reversed = {{14, 0, 13, 0}};
    const std::vector<Range> twoRanges = {{9, 30, 11, 30}, {13, 0, 15, 0}};
    const std::vector<Case> cases = {
        {morning, "092959", false},       {morning, "093000", true},        {morning, "104500", true},
        {morning, "113000", true},        {morning, "113059", true},        {morning, "113100", false},
        {morning, "100000", true},        {withinOneHour, "130400", false}, {withinOneHour, "130500", true},
        {withinOneHour, "132000", true},  {withinOneHour, "132100", false}, {reversed, "133000", false},
        {twoRanges, "120000", false},     {twoRanges, "140000", true},      {{}, "030000", true},
        {morning, "000000", false},       {morning, "235959", false},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(ryn::isWithinMatchTimeRanges(localTime(testCase.time), testCase.ranges), testCase.inRange)
            << testCase.time;
    }
}

// The ranges stay in the process's configuration, where they would leave out times that later
// tests of the same process replay: the test ends with a fresh configuration, as a new process
// has.
class MatchTimeConfiguration : public ::testing::Test {
protected:
    void TearDown() override { ryn::StaticConfigManager::resetInstance(); }
};

TEST_F(MatchTimeConfiguration, TheEngineReadsTheConfiguredRanges) {
    const auto config = ryn::StaticConfigManager::getInstance();
    config->setInstanceId("MATCHTIMEBI");
    EXPECT_TRUE(ryn::StrategyProxy::isMatchTime(localTime("030000")));
    config->setMatchTimeRanges({{"09:30", "11:30"}});
    EXPECT_FALSE(ryn::StrategyProxy::isMatchTime(localTime("092900")));
    EXPECT_TRUE(ryn::StrategyProxy::isMatchTime(localTime("093000")));
    EXPECT_TRUE(ryn::StrategyProxy::isMatchTime(localTime("113000")));
    EXPECT_FALSE(ryn::StrategyProxy::isMatchTime(localTime("113100")));
}

}  // namespace
}  // namespace kolvex3test
