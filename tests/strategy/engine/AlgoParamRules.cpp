// The check that fixes the algorithmic-order parameters of a run, and the bars of a slot.
#include "strategy/engine/AlgoParamRules.h"

#include <gtest/gtest.h>

#include <string>

#include "common/StrategyException.h"

namespace kolvex3test {
namespace {

constexpr int32_t DAILY = 0;
constexpr int32_t MINUTES = 2;
constexpr int32_t TICKS = 4;

algo::BarInterval interval(int32_t barType, int32_t count) {
    algo::BarInterval match;
    match.barType = barType;
    match.interval = count;
    return match;
}

// Fixes avg_count and end_time so the test can confirm that the check hands them back unchanged,
// whatever flag it decides.
AlgoParam requested(bool on, int32_t timeSpan) {
    AlgoParam param;
    param.on = on;
    param.time_span = timeSpan;
    param.avg_count = 3;
    param.end_time = "143000";
    return param;
}

// Each case either yields a checked parameter set or a refusal whose text must match exactly.
TEST(AlgoParamRules, TheCheckDecidesTheFlagOrRefuses) {
    struct Case {
        const char* what;
        AlgoParam param;
        bool backTest;
        algo::BarInterval match;
        size_t analyzers;
        bool on;           // the checked flag when accepted
        std::string error; // the refusal, empty when accepted
    };
    // In a back-test, slots that match the bars keep the flag (300 s against 5-minute bars). Other
    // slots or daily bars turn it off without refusal, while a live run keeps it on in both. A
    // request that is off is accepted even with tick bars and three analyzers, so the refusals
    // apply only to requests that are on: 120 s slots, live or back-test, tick match bars, and any
    // analyzer count other than one.
    const Case cases[] = {
        {"back-test, slots of the match bars", requested(true, 300), true, interval(MINUTES, 5), 1, true, ""},
        {"back-test, slots other than the match bars", requested(true, 60), true, interval(MINUTES, 5), 1, false, ""},
        {"back-test, daily match bars", requested(true, 60), true, interval(DAILY, 1), 1, false, ""},
        {"live, slots other than the match bars", requested(true, 60), false, interval(MINUTES, 5), 1, true, ""},
        {"live, daily match bars", requested(true, 1800), false, interval(DAILY, 1), 1, true, ""},
        {"asked off", requested(false, 120), false, interval(TICKS, 1), 3, false, ""},
        {"slot length not allowed", requested(true, 120), false, interval(MINUTES, 1), 1, false,
         "The algr interval only support(MIN_1, MIN_5, MIN_15, MIN_30)!"},
        {"back-test, slot length not allowed", requested(true, 120), true, interval(MINUTES, 2), 1, false,
         "The algr interval only support(MIN_1, MIN_5, MIN_15, MIN_30)!"},
        {"tick matching", requested(true, 60), false, interval(TICKS, 1), 1, false,
         "The algr only support match daily or min bar!"},
        {"two analyzers", requested(true, 60), false, interval(MINUTES, 1), 2, false,
         "The algr trading did not support multi strategy!"},
        {"no analyzer", requested(true, 60), false, interval(MINUTES, 1), 0, false,
         "The algr trading did not support multi strategy!"},
    };
    // An accepted case that expected a refusal fails on the empty-error check. A refusal where
    // acceptance was expected fails in the catch, against the empty text.
    for (const Case& each : cases) {
        try {
            const AlgoParam checked = ryn::checkedAlgoParam(each.param, each.backTest, each.match, each.analyzers);
            EXPECT_EQ(each.error, "") << each.what;
            EXPECT_EQ(checked.on, each.on) << each.what;
            // Everything but the flag is kept as given.
            EXPECT_EQ(checked.time_span, each.param.time_span) << each.what;
            EXPECT_EQ(checked.avg_count, 3) << each.what;
            EXPECT_EQ(checked.end_time, "143000") << each.what;
        } catch (const ryn::StrategyException& error) {
            EXPECT_EQ(error.what(), each.error) << each.what;
        }
    }
}

// Slots shorter than 86400 seconds map to minute bars of timeSpan/60, truncated, so 86399 gives
// 1439. From 86400 up they map to daily bars of timeSpan/86400, so 172800 gives 2.
TEST(AlgoParamRules, SlotsBelowADayAreMinuteBars) {
    struct Case {
        int32_t timeSpan;
        int32_t barType;
        int32_t interval;
    };
    for (const Case& each : {Case{60, MINUTES, 1}, Case{300, MINUTES, 5}, Case{1800, MINUTES, 30},
                             Case{86399, MINUTES, 1439}, Case{86400, DAILY, 1}, Case{172800, DAILY, 2}}) {
        const ryn::AlgoSlotBars bars = ryn::slotBarsOf(each.timeSpan);
        EXPECT_EQ(bars.barType, each.barType) << each.timeSpan;
        EXPECT_EQ(bars.interval, each.interval) << each.timeSpan;
    }
}

}  // namespace
}  // namespace kolvex3test
