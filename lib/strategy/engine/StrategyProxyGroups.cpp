// Focus symbols, the symbol-pool request, and the bar groups of group mode: an analyzer in group
// mode is told once per bar time that all of its symbols have their bar, or that its waiting time
// ran out.
#include <sstream>

#include "common/Clock.h"
#include "common/DateUtil.h"
#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "event/EventFactory.h"
#include "records/algo/QuoteGroupTimer.h"
#include "records/algo/StrategyDataSetReq.h"
#include "records/algo/StrategyFocusInstruments.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Sends focus symbols and the end of a focus list as events, requests a symbol pool synchronously,
// and keeps each analyzer's group-mode state. setGroupMode records an analyzer's timeout and flags
// under _groupMutex and recomputes two summary flags over all analyzers. For each bar,
// checkBarGroupEnd tracks which symbols have a bar at the latest bar time. The first bar of a new
// time arms a timeout timer per group-mode analyzer. An analyzer whose focus and held symbols are
// all covered gets its group event queued at once.
constexpr int32_t FOCUS_EVENT_ID = 1008;
constexpr int32_t FOCUS_END_EVENT_ID = 1009;
constexpr int32_t DATA_SET_REQ = 685;
constexpr int32_t DATA_SET_RSP = 686;
constexpr int32_t FOCUS_EXCEED_LIMIT_CODE = 336;

// With afterEach the separator follows every item, last included: {"a","b"} with " " gives "a b ".
// Without it the separator goes only between items, giving "a|b" with "|". An empty range gives an
// empty string.
template <typename Texts>
std::string joined(const Texts& texts, const std::string& separator, bool afterEach) {
    std::string text;
    for (const std::string& each : texts) {
        if (!afterEach && !text.empty()) text += separator;
        text += each;
        if (afterEach) text += separator;
    }
    return text;
}

// A group event (1517) of an analyzer and bar time.
EventPtr makeGroupTimerEvent(int64_t timeMs, const std::string& analyzerName) {
    const EventPtr event = createEvent(StrategyProxy::QUOTE_GROUP_TIMER_EVENT_ID);
    algo::QuoteGroupTimer& timer = event->getObject<algo::QuoteGroupTimer>();
    timer.timeExch = timeMs;
    timer.name = analyzerName;
    return event;
}

}  // namespace

// A negative configured limit counts as 0, so any non-empty set throws; limit 3 accepts 3 symbols
// and rejects 4. The symbols go out once as a flat sorted list and once under the analyzer's name.
void StrategyProxy::setFocusSymbol(const std::string& analyzerName, const std::set<std::string>& symbols) {
    const int32_t limit = StaticConfigManager::getInstance()->getUserRouter().user.maxFocusCount;
    if (symbols.size() > static_cast<size_t>(limit < 0 ? 0 : limit)) {
        throw StrategyException(errorCodeToMsg(FOCUS_EXCEED_LIMIT_CODE) + "limit is " + std::to_string(limit));
    }
    KLOG_INFO("time now=" << DateUtil::msToStamp(Clock::getInstance()->getNowMs())
                          << ",set foucs symbols:" << joined(symbols, "|", false));
    const EventPtr event = createEvent(FOCUS_EVENT_ID);
    algo::StrategyFocusInstruments& focus = event->getObject<algo::StrategyFocusInstruments>();
    focus.symbols.assign(symbols.begin(), symbols.end());
    focus.analyzerSymbols[analyzerName] = focus.symbols;
    sendStrategyEvent(event);
}

void StrategyProxy::setFocusSymbolEnd() {
    KLOG_INFO("secFoucusSymbolEnd!tradeDate=" << getTradeDate());
    sendStrategyEvent(createEvent(FOCUS_END_EVENT_ID));
}

// In a back-test the request also carries the event resource name. On a non-zero code the error is
// logged, reply is left untouched and the code is returned; on success instset, symbols and
// markets are copied over.
int32_t StrategyProxy::setStrategyData(const std::set<std::string>& symbolSets, const std::set<std::string>& symbols,
                                       algo::StrategyDataSetRsp& reply) {
    const auto config = StaticConfigManager::getInstance();
    const EventPtr request =
        createReqEvent(DATA_SET_REQ, config->getStrategyId(), config->getUserRouter().user.id, std::string());
    if (isBackTest()) request->setResName(config->getEventResName());
    algo::StrategyDataSetReq& asked = request->getObject<algo::StrategyDataSetReq>();
    asked.instset.assign(symbolSets.begin(), symbolSets.end());
    asked.symbols.assign(symbols.begin(), symbols.end());
    EventPtr response;
    const int32_t code = sendRequestSync(request, DATA_SET_RSP, response);
    if (code != 0) {
        KLOG_ERROR("add symbol pool failed! " << config->getStrategyId() << " | ret = " << code
                                              << ", desc: " << errorCodeToMsg(code));
        return code;
    }
    const algo::StrategyDataSetRsp& answer = response->getObject<algo::StrategyDataSetRsp>();
    reply.instset = answer.instset;
    reply.symbols = answer.symbols;
    reply.markets = answer.markets;
    KLOG_INFO("req instset=" << joined(asked.instset, " ", true) << "|symbols=" << joined(asked.symbols, " ", true)
                             << "|dataSetRsp=" << answer);
    return 0;
}

void StrategyProxy::setGroupMode(const std::string& analyzerName, uint32_t timeoutMs, bool groupMode, bool groupOnly) {
    // No match interval configured reads as the default interval (span 0), like tick matching.
    const algo::BarInterval matchInterval = DataManager::getMatchBarInterval();
    // The largest allowed timeout is two thirds of the match bar span in milliseconds: a 60-second
    // bar gives 60 * 2000 / 3 = 40000 ms, and a timeout equal to it is accepted. A span of 0
    // returns before anything is recorded, so the analyzer never enters group mode.
    const int64_t matchSpanSeconds = KBarSpan::seconds(matchInterval.barType, matchInterval.interval);
    const int64_t maximumMs = matchSpanSeconds * 2000 / 3;
    if (maximumMs == 0) return;
    if (static_cast<int64_t>(timeoutMs) > maximumMs) {
        throw StrategyException("The timeout time is too long ! Max is " + std::to_string(maximumMs));
    }
    // Group-only holds only if every recorded analyzer is in group mode with groupOnly set;
    // single-only holds only if none is in group mode.
    bool everyGroupOnly = true;
    bool noGroupMode = true;
    {
        std::lock_guard<std::mutex> lock(_groupMutex);
        _groupModes[analyzerName] = GroupMode{analyzerName, timeoutMs, groupMode, groupOnly};
        for (const auto& entry : _groupModes) {
            everyGroupOnly = everyGroupOnly && entry.second.groupMode && entry.second.groupOnly;
            noGroupMode = noGroupMode && !entry.second.groupMode;
        }
    }
    _isGroupModeOnly.store(everyGroupOnly);
    _isSingleModeOnly.store(noGroupMode);
    KLOG_INFO("group mode!analyzerName=" << analyzerName << "|_isGroupModeOnly=" << (everyGroupOnly ? 1 : 0)
                                         << "|_isSingleModeOnly=" << (noGroupMode ? 1 : 0));
}

bool StrategyProxy::isInGroupMode(const std::string& analyzerName) const {
    std::lock_guard<std::mutex> lock(_groupMutex);
    const auto found = _groupModes.find(analyzerName);
    return found != _groupModes.end() && found->second.groupMode;
}

// Negative periods are stored as 0, which setUpAnalyzerTimers skips when a live run starts.
void StrategyProxy::setTimerCycle(const std::string& analyzerName, int32_t periodMs) {
    _analyzerTimerCycles[analyzerName] = static_cast<uint32_t>(periodMs < 0 ? 0 : periodMs);
}

void StrategyProxy::setGroupEndTime(const std::string& analyzerName, int64_t timeMs) {
    std::lock_guard<std::mutex> lock(_groupMutex);
    _groupEndTimes[analyzerName] = timeMs;
}

// Finished when the recorded end time is at or after timeMs; an analyzer with no recorded end time
// is never finished.
bool StrategyProxy::isGroupFinished(const std::string& analyzerName, int64_t timeMs) const {
    std::lock_guard<std::mutex> lock(_groupMutex);
    const auto found = _groupEndTimes.find(analyzerName);
    return found != _groupEndTimes.end() && found->second >= timeMs;
}

// Complete when every focus and held symbol of the analyzer has had a bar at the current bar time;
// an analyzer with no such symbols is complete at once.
bool StrategyProxy::isBarGroupComplete(const std::string& analyzerName) const {
    for (const std::string& symbol : DataManager::getInstance()->getFocusAndPositionSymbols(analyzerName)) {
        if (_barGroupSymbols.count(symbol) == 0) return false;
    }
    return true;
}

// Returns a copy so callers can loop without holding _groupMutex, which isGroupFinished takes
// again for each analyzer.
std::vector<StrategyProxy::GroupMode> StrategyProxy::groupModeAnalyzers() const {
    std::vector<GroupMode> analyzers;
    std::lock_guard<std::mutex> lock(_groupMutex);
    for (const auto& entry : _groupModes) {
        if (entry.second.groupMode) analyzers.push_back(entry.second);
    }
    return analyzers;
}

void StrategyProxy::checkBarGroupEnd(const algo::KBar& bar) {
    const int64_t barTime = bar.timeStop;
    // A bar older than the last checked time is logged and ignored; bars of the same time keep
    // adding to the current group.
    if (barTime < _lastCheckTimeStop) {
        KLOG_ERROR("bar timestop error!kbar=" << bar << "|_lastCheckTimeStop=" << _lastCheckTimeStop);
        return;
    }
    const std::vector<GroupMode> analyzers = groupModeAnalyzers();
    if (barTime > _lastCheckTimeStop) {
        _lastCheckTimeStop = barTime;
        _barGroupSymbols.clear();
        for (const GroupMode& analyzer : analyzers) {
            // The timeout counts from the bar's stop time: a bar stopping at 10:01:00.000 with
            // timeoutMs 5000 arms a timer for 10:01:05.000.
            const int64_t wakeTime = barTime + analyzer.timeoutMs;
            addTimerAt(makeGroupTimerEvent(barTime, analyzer.analyzerName), static_cast<uint64_t>(wakeTime));
            KLOG_INFO("group_create_timer analyzer name =" << analyzer.analyzerName
                                                           << "|wakeTime=" << DateUtil::msToStamp(wakeTime));
        }
    }
    _barGroupSymbols.insert(bar.symbol);
    for (const GroupMode& analyzer : analyzers) {
        // The group event is queued at once when all symbols are in and no end time at or after
        // this bar time was recorded; the armed timer stays in place.
        if (isGroupFinished(analyzer.analyzerName, barTime) || !isBarGroupComplete(analyzer.analyzerName)) continue;
        _eventQueue.push_back(makeGroupTimerEvent(barTime, analyzer.analyzerName));
        KLOG_INFO("group_fill!analyzer name =" << analyzer.analyzerName << "|timeExch=" << DateUtil::msToStamp(barTime));
    }
}

}  // namespace ryn
