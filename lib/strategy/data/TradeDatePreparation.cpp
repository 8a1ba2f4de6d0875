/*
 * Prepares the data of trade dates. A live date first clears pending bars and rebuilds the base
 * data, then the needed data, each with retries whose outcomes go to the engine as custom
 * messages; only then are bars and fields prepared. Back-tests skip the rebuilds, and a thread
 * prepares every trading day of the pool's markets over the configured range. waitForTradeDate
 * blocks a caller until the last prepared bar and field dates both reach the date, or until the
 * thread stops or ends.
 */
#include "strategy/data/TradeDatePreparation.h"

#include <vector>

#include "common/ENO.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Custom message types: a final failure, a failed attempt, a success.
constexpr int32_t kFinalFailureMessage = 1;
constexpr int32_t kFailedAttemptMessage = 2;
constexpr int32_t kSuccessMessage = 4;
// The code with which a dead preparation thread ends the run, as other data failures do.
constexpr int32_t kPreparationFailedExitCode = -1;

// Puts "|" between dates with no trailing one; an empty set gives an empty string.
std::string joined(const std::set<int32_t>& dates) {
    std::string text;
    for (const int32_t date : dates) text += (text.empty() ? "" : "|") + std::to_string(date);
    return text;
}

std::string codeAndDate(int32_t code, int32_t tradeDate) {
    return "ret=" + std::to_string(code) + "|tradeDate=" + std::to_string(tradeDate);
}

}  // namespace

void TradeDatePreparation::prepareHistoryData(int32_t tradeDate) {
    const bool backTest = StaticConfigManager::getInstance()->backTest;
    if (!backTest) {
        _steps.clearPendingBars();
        // The needed data is rebuilt only after the base step returns true. If either step returns
        // false (stopped, or engine gone), nothing is prepared for the date. A base step that
        // failed every attempt still returns true once the engine has taken the final message.
        if (!rebuildWithRetries(tradeDate, true) || !rebuildWithRetries(tradeDate, false)) return;
    }
    _steps.prepareBars(tradeDate);
    _steps.prepareFields(tradeDate);
    if (backTest) _thread.notifyProgress();
}

// Returns true on success or after a reported final failure, and false when stopped or when the
// engine is gone. When every attempt fails, the engine gets one failed-attempt message per
// attempt, each followed by a pause, and then the final one.
bool TradeDatePreparation::rebuildWithRetries(int32_t tradeDate, bool baseData) {
    int32_t code = ENO_SUCC;
    for (int32_t attempt = 0; attempt < LIVE_ATTEMPTS; ++attempt) {
        // The stop is checked before every attempt, so a stop during a pause ends the step without
        // the final message.
        if (_thread.isStopped()) return false;
        code = baseData ? _steps.rebuildDataBase() : _steps.rebuildDataNeeded();
        if (code == ENO_SUCC) {
            // Only the needed-data step reports success to the engine.
            if (baseData) return true;
            return tellEngine("Update daily data succ!" + std::to_string(tradeDate), kSuccessMessage);
        }
        const std::string failed = baseData ? "update database failed!" + codeAndDate(code, tradeDate) + "\n"
                                            : "update dataneeded failed!" + codeAndDate(code, tradeDate);
        if (!tellEngine(failed, kFailedAttemptMessage)) return false;
        _thread.pauseUnlessStopped(_retryPauseMs);
    }
    // Both steps end with the same words; the preparation goes on without the fresh data.
    return tellEngine("update database final failed!" + codeAndDate(code, tradeDate) + "\n", kFinalFailureMessage);
}

bool TradeDatePreparation::tellEngine(const std::string& text, int32_t type) {
    if (type == kSuccessMessage) {
        KLOG_INFO(text);
    } else {
        KLOG_ERROR(text);
    }
    const std::shared_ptr<StrategyEngineLink> engine = _steps.engine();
    // Returning false here makes the callers abandon the date's preparation.
    if (!engine) {
        KLOG_ERROR("strategy is already expired");
        return false;
    }
    engine->sendCustomMsg(text, type);
    return true;
}

void TradeDatePreparation::startBackTestThread() {
    _thread.start([this] { prepareAllForBackTest(); },
                  [this](const std::string&) {
                      const std::shared_ptr<StrategyEngineLink> engine = _steps.engine();
                      // Any thread failure ends the strategy through the engine's exit event; if
                      // no engine is left, nothing happens.
                      if (engine) engine->exitStrategy(kPreparationFailedExitCode, false);
                  });
}

// Collected in a set, so days shared by several markets appear once, in ascending order.
std::set<int32_t> TradeDatePreparation::backTestDates() {
    const auto config = StaticConfigManager::getInstance();
    std::set<int32_t> dates;
    for (const std::string& market : _steps.poolTradeMarkets()) {
        std::vector<int32_t> days;
        MarketSessionManager::getInstance()->getTradingDay(market, config->getBTStartDate(), config->getBTEndDate(),
                                                           days);
        dates.insert(days.begin(), days.end());
    }
    return dates;
}

void TradeDatePreparation::prepareAllForBackTest() {
    const std::set<int32_t> dates = backTestDates();
    KLOG_INFO("prepareTradedates===" << joined(dates));
    for (const int32_t date : dates) {
        // The stop is checked between dates.
        if (_thread.isStopped()) return;
        prepareHistoryData(date);
    }
}

std::string TradeDatePreparation::datesText(int32_t tradeDate) const {
    return std::to_string(tradeDate) + "|last preparebardate:" + std::to_string(_steps.lastPreparedBarDate()) +
           "|_data->_lastPrepareFieldDate=" + std::to_string(_steps.lastPreparedFieldDate());
}

int32_t TradeDatePreparation::waitForTradeDate(int32_t tradeDate) {
    KLOG_DEBUG("waitForTradeDate start:" << datesText(tradeDate));
    bool tradingDay = false;
    for (const std::string& market : StaticConfigManager::getInstance()->getStaticConf().markets) {
        tradingDay = tradingDay || MarketSessionManager::getInstance()->isTradingDay(tradeDate, market);
    }
    // A date on which none of the configured markets trades needs no preparation and returns at
    // once. These are the static configuration's markets, not the pool's.
    if (!tradingDay) return ENO_SUCC;
    const PreparationThread::WaitOutcome outcome = _thread.waitUntil([&] {
        return _steps.lastPreparedBarDate() >= tradeDate && _steps.lastPreparedFieldDate() >= tradeDate;
    });
    if (outcome == PreparationThread::WaitOutcome::STOPPED) return ENO_DATA_NOT_READY;
    if (outcome == PreparationThread::WaitOutcome::THREAD_ENDED) {
        const std::string cause = _thread.failure();
        KLOG_ERROR("waitForTradeDate failed, the preparation thread ended without it:"
                   << datesText(tradeDate) << "|cause=" << (cause.empty() ? "the range ended" : cause));
        return ENO_DATA_NOT_READY;
    }
    KLOG_DEBUG("waitForTradeDate end:" << datesText(tradeDate));
    return ENO_SUCC;
}

}  // namespace ryn
