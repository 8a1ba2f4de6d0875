// The engine's session queries at the run clock's now: whether a symbol trades, and the whole
// seconds to the close of its trade day and to the next session start, for a day market (with a
// lunch break) and a night market (whose Friday evening belongs to Monday's trade date).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/Clock.h"
#include "peers/FixtureData.h"
#include "support/CalendarFixture.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test::strategy_proxy_session_queries {
namespace {

using calendar_fixture::localMs;

TEST(StrategyProxySessionQueries, TradingNowAndTheSecondsToTheCloseAndTheNextStartFollowTheRunClock) {
    const EngineTestProcess engineProcess;
    FixtureData::standard().loadStores();
    ryn::Clock* clock = ryn::Clock::getInstance();
    clock->realTimeMode.store(0);  // the clock shows the time a test sets, as in a back-test
    auto engine = std::make_shared<RecordingStrategy>();
    struct Case {
        const char* name;
        const char* symbol;
        int64_t nowMs;
        bool trading;
        int64_t secondsToClose;
        int64_t secondsToStart;
    };
    // 2019-01-04 is a Friday; the next trading day is Monday 2019-01-07.
    const Case cases[] = {
        {"stock in the morning session", "600000.CS", localMs(20190104, 10, 0), true, 5 * 3600, 3 * 3600},
        {"half a second later, rounded toward zero", "600000.CS", localMs(20190104, 10, 0) + 500, true,
         5 * 3600 - 1, 3 * 3600 - 1},
        {"stock in the lunch break", "600000.CS", localMs(20190104, 12, 0), false, 3 * 3600, 3600},
        {"stock after the close: the close is behind", "600000.CS", localMs(20190104, 16, 0), false, -3600,
         2 * 86400 + 17 * 3600 + 1800},
        {"stock on a Saturday", "600000.CS", localMs(20190105, 10, 0), false, 2 * 86400 + 5 * 3600,
         2 * 86400 - 1800},
        {"future in the Friday night session", "rb1905.CF", localMs(20190104, 22, 0), true,
         2 * 86400 + 17 * 3600, 2 * 86400 + 11 * 3600},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        clock->latestEventTime.store(each.nowMs);
        EXPECT_EQ(engine->isTradingNow(each.symbol), each.trading);
        EXPECT_EQ(engine->getSeconds2NextCloseTime(each.symbol), each.secondsToClose);
        EXPECT_EQ(engine->getSeconds2NextStartTime(each.symbol), each.secondsToStart);
    }
    clock->realTimeMode.store(1);
    clock->latestEventTime.store(0);
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_session_queries
