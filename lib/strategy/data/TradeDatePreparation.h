#pragma once
// Makes each trade date's data ready before the strategy sees the date. In a live run the engine
// calls prepareHistoryData at every trade-date switch: the base data and the required fields are
// rebuilt with three attempts each, pauses between them and custom messages to the strategy
// server, then the date's bars and fields are prepared. In a back-test one thread prepares every
// trading day of the range ahead of the replay, and the engine waits for the date it replays.
//
// Threads: prepareHistoryData and waitForTradeDate run on the interpreter's thread; the back-test
// preparation runs on its own thread; stop may come from any thread.
#include <cstdint>
#include <set>
#include <string>

#include "strategy/data/PreparationThread.h"
#include "strategy/data/TradeDateSteps.h"

namespace ryn {

class TradeDatePreparation {
public:
    // Attempts per live rebuild step and the pause after each failed one.
    static constexpr int32_t LIVE_ATTEMPTS = 3;
    static constexpr int64_t DEFAULT_RETRY_PAUSE_MS = 15000;

    explicit TradeDatePreparation(TradeDateSteps& steps) : _steps(steps) {}

    // One date: in a live run the rebuilds first (each failure told to the strategy server, a
    // final failure does not stop the preparation; the engine gone or a stop ends it), then the
    // bars and fields; in a back-test the bars and fields, then the waiters are woken.
    void prepareHistoryData(int32_t tradeDate);
    // Starts the back-test preparation thread over the configured range (once). When it dies on
    // an exception the engine is asked to end the run.
    void startBackTestThread();
    // Blocks until the bars and fields of the date are prepared: 0, also at once for a date on
    // which none of the trade markets trades; ENO_DATA_NOT_READY when stopped or when the
    // preparation thread ended without preparing it (an ERROR line with the cause).
    int32_t waitForTradeDate(int32_t tradeDate);
    // Raises the stop flag for good: the preparation ends at its next check, pauses and waits end.
    void stop() { _thread.stop(); }
    bool isStopped() const { return _thread.isStopped(); }
    // Joins the preparation thread, if any.
    void join() { _thread.join(); }

    // The pause after a failed live attempt (shortened by tests).
    void setRetryPauseMs(int64_t milliseconds) { _retryPauseMs = milliseconds; }

private:
    // The thread body: every trading day of the pool's markets in the back-test range.
    void prepareAllForBackTest();
    std::set<int32_t> backTestDates();
    // One live rebuild step; false when the preparation must end (stopped, engine gone).
    bool rebuildWithRetries(int32_t tradeDate, bool baseData);
    // Logs the text (failures at ERROR) and sends it as a custom message of the type; false,
    // after "strategy is already expired", when the engine is gone.
    bool tellEngine(const std::string& text, int32_t type);
    std::string datesText(int32_t tradeDate) const;

    TradeDateSteps& _steps;
    int64_t _retryPauseMs = DEFAULT_RETRY_PAUSE_MS;
    PreparationThread _thread;
};

}  // namespace ryn
