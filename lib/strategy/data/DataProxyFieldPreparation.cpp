// Day-by-day preparation of the daily and daily table fields: before the strategy or the
// back-test replay reads a date, the local store is made to hold every pool symbol's values of
// every required field for the days before it (and, in a back-test, the date itself). A data host
// that is not ready is asked again after a pause; one that does not answer is warned about,
// reconnected to every few time-outs and, past the retry count, makes the strategy end. Every
// wait wakes on stop.
#include <atomic>
#include <sstream>

#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "common/FieldKinds.h"
#include "event/RemoteEventClient.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/ConsoleProgress.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"
#include "strategy/data/FetchTimeoutWarnings.h"
#include "strategy/data/OwnReconnect.h"
#include "strategy/data/PipeJoined.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"
#include "util/platform/ConsoleColour.h"

namespace ryn {

namespace {

// A failure the user must see: in red on the console, then in the log.
void reportInRed(const std::string& text) {
    // The console turns red only for this one line and goes back to normal before the log line is
    // written.
    sdkzif::platform::setConsoleTextAttribute(sdkzif::platform::CONSOLE_ATTRIBUTE_RED);
    sdkzif::printConsoleLine(text + "\n");
    sdkzif::platform::setConsoleTextAttribute(sdkzif::platform::CONSOLE_ATTRIBUTE_NORMAL);
    KLOG_ERROR(text);
}

// Moves the prepared date forward to the day; never back.
void raiseTo(std::atomic<int32_t>& prepared, int32_t day) {
    // The loop ends once the stored date is at or past the day, or once the exchange succeeds. A
    // failed exchange reloads current, so a later date set by another thread is kept. For example,
    // with 7 stored and a day of 5, the loop is never entered and 7 stays.
    int32_t current = prepared.load();
    while (current < day && !prepared.compare_exchange_weak(current, day)) {
    }
}

}  // namespace

// The days are the union, over the pool's trade markets, of what getPrevTradingDay returns for
// count days. A market whose lookup fails adds nothing. The set drops days shared by several
// markets and keeps them in ascending order.
std::set<int32_t> DataProxy::fieldPreparationDays(int32_t tradeDate, int32_t count) {
    std::set<int32_t> days;
    for (const std::string& market : _owner.getPoolTradeMarkets()) {
        std::vector<int32_t> before;
        if (MarketSessionManager::getInstance()->getPrevTradingDay(market, tradeDate, count, before) == 0) {
            days.insert(before.begin(), before.end());
        }
    }
    if (StaticConfigManager::getInstance()->backTest) days.insert(tradeDate);
    return days;
}

void DataProxy::prepareHistoryDailyFieldData(int32_t tradeDate) {
    // A date at or before the last prepared one has already been covered, so it is logged and
    // nothing is fetched.
    if (_lastPrepareFieldDate.load() >= tradeDate) {
        KLOG_ERROR("prepareHistoryDailyFieldData:" << tradeDate << " has cached!");
        return;
    }
    const std::vector<std::string> symbols = _owner.getPreparationSymbols();
    // Daily and daily table field names go into one set, so a name required as both is prepared
    // once per day. Its kind is then taken from FactorManager.
    std::set<std::string> fields = _requireDailyFields;
    fields.insert(_requireDailyTableFields.begin(), _requireDailyTableFields.end());
    KLOG_INFO("prepareHistoryDailyFieldData:" << tradeDate << ",_lastPrepareFieldDate= " << _lastPrepareFieldDate.load()
                                              << "|requireDailyFileds="
                                              << pipeJoined(fields));
    // With no required fields the date still counts as prepared, so later calls for it or an
    // earlier date return at the top.
    if (fields.empty()) {
        _lastPrepareFieldDate.store(tradeDate);
        return;
    }
    // The first pass reaches back getPrepareCount trading days per market. Every later pass
    // reaches back one.
    if (_fieldFirstIn.load()) {
        prepareFirstFieldPass(tradeDate, fields, symbols);
    } else {
        prepareLaterFieldPass(tradeDate, fields, symbols);
    }
}

void DataProxy::prepareFirstFieldPass(int32_t tradeDate, const std::set<std::string>& fields,
                                      const std::vector<std::string>& symbols) {
    const int64_t startMs = sdkzif::TC_TimeUtil::nowMs();
    const bool backTest = StaticConfigManager::getInstance()->backTest;
    const int32_t count = _owner.getPrepareCount();
    const std::set<int32_t> days = fieldPreparationDays(tradeDate, count);
    KLOG_INFO("firstIn field begin preparecount=" << count << "|days size=" << days.size() << "|days="
                                                  << pipeJoined(days) << "|symbols.size=" << symbols.size());
    _progress.begin("loading data ...");
    // The step is spread evenly over the days. With 4 days it is 0.25, and the progress printed
    // before each day reads 0, 0.25, 0.5 and 0.75. An empty set uses 1 instead of dividing by
    // zero.
    const float step = days.empty() ? 1.0f : 1.0f / static_cast<float>(days.size());
    float progress = 0;
    for (const int32_t day : days) {
        if (_stopped.load()) break;
        if (backTest) _progress.printProgress(progress);
        prepareTradeDateFieldData(day, fields, symbols);
        // The prepared date is raised after each day's attempt, whatever prepareTradeDateFieldData
        // returned.
        raiseTo(_lastPrepareFieldDate, day);
        progress += step;
    }
    // Also a stop inside the last day: the pass was cut short and is not drawn on to 100 %.
    if (_stopped.load()) {
        _progress.terminate();
        return;  // the next pass is a first pass again
    }
    _progress.finish(backTest);
    KLOG_INFO("firstIn field end preparecount=" << count << "|days size=" << days.size() << "|days=" << pipeJoined(days)
                                                << "|elapse=" << sdkzif::TC_TimeUtil::nowMs() - startMs);
    // Only a pass that ran to its end clears the first-pass flag. A stopped pass leaves it set.
    _fieldFirstIn.store(false);
}

void DataProxy::prepareLaterFieldPass(int32_t tradeDate, const std::set<std::string>& fields,
                                      const std::vector<std::string>& symbols) {
    const int64_t startMs = sdkzif::TC_TimeUtil::nowMs();
    // With a count of 1 this is usually the previous trading day of each market, plus the date
    // itself in a back-test.
    const std::set<int32_t> days = fieldPreparationDays(tradeDate, 1);
    for (const int32_t day : days) {
        if (_stopped.load()) return;
        prepareTradeDateFieldData(day, fields, symbols);
        _lastPrepareFieldDate.store(day);
    }
    KLOG_INFO("nextIn field preparecount=" << 1 << "|days size=" << days.size() << "|days=" << pipeJoined(days)
                                           << "|symbols.size=" << symbols.size()
                                           << "|elapse=" << sdkzif::TC_TimeUtil::nowMs() - startMs);
}

int DataProxy::prepareTradeDateFieldData(int32_t tradeDate, const std::set<std::string>& fields,
                                         const std::vector<std::string>& symbols) {
    if (fields.empty()) return 0;
    const int64_t startMs = sdkzif::TC_TimeUtil::nowMs();
    for (const std::string& field : fields) {
        if (_stopped.load()) return 0;
        if (symbols.empty()) continue;
        // Only the symbols whose values of this field at this date are not in the local store are
        // fetched. A field that is complete locally costs no request.
        const std::vector<std::string> missing = getSymbolsFieldNotInLocal(symbols, tradeDate, field, false);
        if (missing.empty()) continue;
        algo::Factor factor;
        const int found = FactorManager::getInstance()->getFactor(field, factor);
        // A field that FactorManager does not know ends the whole day with getFactor's code. A
        // field of an unsupported kind skips only itself.
        if (found != 0) {
            reportInRed("getFactor failed|" + field + "|" + getErrMsg(found, 0));
            return found;
        }
        if (factor.type != kDailyFieldKind && factor.type != kDailyTableFieldKind) {
            reportInRed("Not support daily field|" + field + "|ftype=" + std::to_string(factor.type));
            continue;
        }
        // A fetch that gives up ends the day with 1. The fields after it are not prepared for this
        // day.
        if (fetchFieldUntilSettled(tradeDate, field, factor.type, missing) != 0) return 1;
    }
    KLOG_DEBUG("prepareDailyFieldData end tradeDate=" << tradeDate << "|symbolPool size=" << symbols.size()
                                                      << "|fields size=" << fields.size()
                                                      << "|elapse=" << sdkzif::TC_TimeUtil::nowMs() - startMs);
    return 0;
}

int DataProxy::fetchFieldUntilSettled(int32_t tradeDate, const std::string& field, int32_t kind,
                                      const std::vector<std::string>& missing) {
    const auto config = StaticConfigManager::getInstance();
    int32_t timeouts = 0;
    // The result decides what happens next. 0 ends the call. Not ready waits timeOut and asks
    // again. A time-out warns and asks again. Any other error is logged and returns 0, so the day
    // goes on without this field. A stop at any point also returns 0.
    while (!_stopped.load()) {
        const int result = kind == kDailyFieldKind
                               ? fetchDailyField(missing, tradeDate, field, DataRequester::preparation)
                               : fetchDailyTableField(missing, tradeDate, field, DataRequester::preparation);
        if (result == 0) return 0;
        if (result == ENO_DATA_NOT_READY) {
            KLOG_ERROR("server data not ready!");
            // pauseUnlessStopped returning false means a stop arrived during the wait, so the loop
            // ends without fetching again.
            if (!pauseUnlessStopped(config->timeOut)) return 0;
        } else if (result == RemoteEventClient::SYNC_TIMED_OUT) {
            if (_stopped.load()) return 0;
            std::ostringstream message;
            message << "Get field timeout!You can wait for moment or kill the strategy and try later!"
                    << "ret=" << result << "tradedate=" << tradeDate << ",field=" << field
                    << ",require size=" << missing.size() << ",elapse ["
                    << static_cast<int64_t>(config->timeOut) * timeouts / 1000 << "] seconds!";
            KLOG_ERROR(message.str());
            sdkzif::printConsoleLine(message.str());
            ++timeouts;
            // When warnAfterFetchTimeout returns false, retrying stops, and the 1 is passed up
            // through prepareTradeDateFieldData.
            if (!warnAfterFieldTimeout(message.str(), timeouts)) return 1;
        } else {
            KLOG_ERROR("get field failed|" << field << "|ftype=" << kind << "|tradeDate=" << tradeDate << "|"
                                           << getErrMsg(result, 0));
            return 0;
        }
    }
    return 0;
}

bool DataProxy::warnAfterFieldTimeout(const std::string& message, int32_t timeouts) {
    FetchTimeoutActions actions;
    // The callbacks let the shared timeout handler reach this client. The strategy proxy is looked
    // up only when the handler calls for it.
    actions.engine = [this] { return _owner.getStrategyProxy(); };
    // The close it causes is ours: it must not end a back-test (onClose).
    actions.forceReconnect = [this] { forceOwnReconnect(currentClient(), _ownReconnect); };
    // The callback drops whether the pause was cut short by a stop. The loop's own stop check
    // catches that case on its next round.
    actions.pauseUnlessStopped = [this](int64_t milliseconds) { pauseUnlessStopped(milliseconds); };
    actions.clientName = "dataproxy";
    return warnAfterFetchTimeout(actions, message, timeouts);
}

}  // namespace ryn
