/*
 * Turns the parameters a strategy asks for into the ones a run uses, and maps a slot length in
 * seconds to a bar type and count. checkedAlgoParam first decides whether the orders are on, and
 * applies its checks only when they stay on. A back-test whose match bars differ from the slots is
 * therefore switched off quietly rather than refused.
 */
#include "strategy/engine/AlgoParamRules.h"

#include "common/StrategyException.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

constexpr int32_t DAILY_BARS = 0;
constexpr int32_t MINUTE_BARS = 2;
constexpr int32_t SECONDS_PER_MINUTE = 60;
constexpr int32_t SECONDS_PER_DAY = 86400;


bool isAllowedSlotLength(int32_t timeSpan) {
    return timeSpan == 60 || timeSpan == 300 || timeSpan == 900 || timeSpan == 1800;
}

// A back-test slices at the bars it replays, so the slots must be the match bars themselves.
bool matchBarsAreSlots(const algo::BarInterval& matchInterval, int32_t timeSpan) {
    // The cast keeps interval times 60 in 64 bits. For example, 5-minute match bars give 300, so
    // only time_span 300 qualifies.
    return matchInterval.barType == MINUTE_BARS &&
           static_cast<int64_t>(matchInterval.interval) * SECONDS_PER_MINUTE == timeSpan;
}

}  // namespace

AlgoParam checkedAlgoParam(const AlgoParam& requested, bool backTest, const algo::BarInterval& matchInterval,
                           size_t analyzerCount) {
    AlgoParam checked = requested;
    checked.on = requested.on && (!backTest || matchBarsAreSlots(matchInterval, requested.time_span));
    if (!checked.on) return checked;
    // The checks run in this order: slot length, match bar type, then analyzer count. The first
    // one that fails decides the message.
    if (!isAllowedSlotLength(checked.time_span)) {
        const char* text = "The algr interval only support(MIN_1, MIN_5, MIN_15, MIN_30)!";
        KLOG_ERROR(text);
        throw StrategyException(text);
    }
    if (matchInterval.barType != DAILY_BARS && matchInterval.barType != MINUTE_BARS) {
        throw StrategyException("The algr only support match daily or min bar!");
    }
    if (analyzerCount != 1) throw StrategyException("The algr trading did not support multi strategy!");
    return checked;
}

AlgoSlotBars slotBarsOf(int32_t timeSpanSeconds) {
    // Integer division: 300 s gives minute bars with count 5, and 86400 gives daily bars with
    // count 1.
    if (timeSpanSeconds < SECONDS_PER_DAY) return {MINUTE_BARS, timeSpanSeconds / SECONDS_PER_MINUTE};
    return {DAILY_BARS, timeSpanSeconds / SECONDS_PER_DAY};
}

}  // namespace ryn
