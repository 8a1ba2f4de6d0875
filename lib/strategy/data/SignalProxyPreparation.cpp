// Bar preparation: before a run and for every new trade date, the store is made to hold, for every
// required span, the bars of the trading days the strategy's history calls will read. A span's
// first pass covers its required days once; later passes cover one day. Every wait wakes on stop.
// Console lines are written with one call each: this runs beside the strategy's own output.
#include <set>
#include <sstream>
#include <utility>

#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "records/EnumerationTexts.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/ConsoleProgress.h"
#include "strategy/data/FetchRetryLimit.h"
#include "strategy/data/FetchTimeoutWarnings.h"
#include "strategy/data/OwnReconnect.h"
#include "strategy/data/PipeJoined.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/store/KBarKey.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"

namespace ryn {

namespace {

// Seconds of grace after the latest close during which a start still counts as in trading.
constexpr int64_t kCloseGraceSeconds = 10;

std::string intervalsText(const std::vector<algo::BarInterval>& intervals) {
    std::string text;
    for (const algo::BarInterval& interval : intervals) text += interval.writeToJsonString() + " ";
    return text;
}

}  // namespace

void SignalProxy::setSecondsOfDayClock(SecondsOfDayClock clock) { _secondsOfDayClock = std::move(clock); }

bool SignalProxy::checkStartInTrading(int32_t /*tradeDate*/) {
    if (isBackTest()) return false;
    const std::vector<std::string> markets = _owner.getTradeMarkets();
    const int64_t open = MarketSessionManager::getMarketOpenTimeSec(markets);
    const int64_t close = MarketSessionManager::getMarketCloseTimeSec(markets);
    const int64_t now = _secondsOfDayClock();
    std::string marketList;
    for (const std::string& market : markets) marketList += market + " ";
    const bool inTrading = open < now && now < close + kCloseGraceSeconds;
    if (inTrading) {
        KLOG_INFO("start in trading!nowSec=" << now << "|markets=" << marketList << "|openSec=" << open
                                             << "|closeSec=" << close);
        sdkzif::printConsoleLine("!!!!!!!!!!!!!!!warnning:[start in trading time] !!!!!!!!!!!!!!!!!");
    } else {
        KLOG_INFO("start normal!nowSec=" << now << "|markets=" << marketList << "|openSec=" << open
                                         << "|closeSec=" << close);
    }
    return inTrading;
}

bool SignalProxy::startThread(int32_t tradeDate) {
    _startTradeDate.store(tradeDate);
    _firstTradeDate.store(tradeDate);
    const std::vector<std::string> markets = _owner.getPoolTradeMarkets();
    const std::vector<algo::BarInterval> required = _owner.getRequireBars();
    KLOG_INFO("init tradedate require bars=" << intervalsText(required) << "|_startTradeDate=" << tradeDate);
    int32_t depth = 0;
    for (const algo::BarInterval& interval : required) {
        if (interval.prepareTradeDate == 0) continue;
        depth = std::max(depth, interval.prepareTradeDate);
        std::set<int32_t> days;
        for (const std::string& market : markets) {
            std::vector<int32_t> before;
            const int result = MarketSessionManager::getInstance()->getPrevTradingDay(market, tradeDate, depth, before);
            if (result != 0 || before.empty()) {
                KLOG_ERROR("getPrevTradingDay failed!currentTradeDate=" << tradeDate << "|maxPrepareCount=" << depth
                                                                        << "|tradeMarket=" << market);
                continue;
            }
            days.insert(before.begin(), before.end());
        }
        // No market with an earlier trading day: the earlier first date stays.
        if (days.empty()) continue;
        _firstTradeDate.store(*days.begin());
        KLOG_INFO("_firstTradeDate=" << *days.begin() << "|currentTradeDate=" << tradeDate
                                     << "|item=" << interval.writeToJsonString());
    }
    const int32_t firstTradeDate = _firstTradeDate.load();
    withStore([&](KBarProxy& store) {
        store.minTradeDate = firstTradeDate;
        return 0;
    });
    const bool inTrading = checkStartInTrading(tradeDate);
    if (inTrading) _startInTrading.store(true);
    return inTrading;
}

std::set<int32_t> SignalProxy::preparationDays(int32_t tradeDate, int32_t count) {
    std::set<int32_t> days;
    for (const std::string& market : _owner.getPoolTradeMarkets()) {
        std::vector<int32_t> before;
        if (MarketSessionManager::getInstance()->getPrevTradingDay(market, tradeDate, count, before) == 0) {
            days.insert(before.begin(), before.end());
        }
    }
    if (isBackTest() || _startInTrading.load()) days.insert(tradeDate);
    return days;
}

void SignalProxy::prepareHistoryBarData(int32_t tradeDate) {
    if (_lastPrepareTradeDate.load() >= tradeDate) {
        KLOG_ERROR("prepareHistoryBarData:" << tradeDate << " has cached!");
        return;
    }
    const std::vector<algo::BarInterval> required = _owner.getRequireBars();
    KLOG_INFO("current tradeDate:" << tradeDate << ", last prepare tradeDate:" << _lastPrepareTradeDate.load()
                                   << "|barsRequire=" << intervalsText(required)
                                   << "|barsRequire.size=" << required.size());
    if (required.empty()) {
        _lastPrepareTradeDate.store(tradeDate);
        return;
    }
    for (const algo::BarInterval& interval : required) {
        if (_stopFlag.load()) return;
        const int64_t span = KBarSpan::seconds(interval.barType, interval.interval);
        const bool firstPass = _firstInBarSpans.count(span) == 0;
        if (!preparePass(tradeDate, interval, firstPass)) return;  // stopped
        if (firstPass) _firstInBarSpans.insert(span);
    }
}

bool SignalProxy::preparePass(int32_t tradeDate, const algo::BarInterval& interval, bool firstPass) {
    const int64_t startMs = sdkzif::TC_TimeUtil::nowMs();
    const int32_t count = firstPass ? interval.prepareTradeDate : 1;
    const std::set<int32_t> days = preparationDays(tradeDate, count);
    const std::vector<std::string> symbols = _owner.getPreparationSymbols();
    std::string firstSymbols;
    for (std::size_t index = 0; index < symbols.size() && index < 100; ++index) {
        firstSymbols += (index == 0 ? "" : "|") + symbols[index];
    }
    KLOG_DEBUG("symbolPoolAll symbols.size=" << symbols.size() << "|symbols=" << firstSymbols
                                             << "|tradeDate=" << tradeDate);
    const bool showProgress = firstPass && isBackTest();
    if (firstPass) {
        KLOG_INFO("firstIn begin preparecount=" << count << "|item=" << interval.writeToJsonString()
                                                << "|days size=" << days.size() << "|days=" << pipeJoined(days)
                                                << "|symbols.size=" << symbols.size());
        _progress.begin("loading kbar(" + algo::barTypeToString(interval.barType) + ") ...");
    }
    const float step = days.empty() ? 1.0f : 1.0f / static_cast<float>(days.size());
    float progress = 0;
    for (const int32_t day : days) {
        if (_stopFlag.load()) break;
        if (showProgress) _progress.printProgress(progress);
        prepareTradeDateBarData(day, symbols, interval);
        int32_t prepared = _lastPrepareTradeDate.load();
        while (prepared < day && !_lastPrepareTradeDate.compare_exchange_weak(prepared, day)) {
        }
        progress += step;
    }
    // Also a stop inside the last day: the pass was cut short and is not drawn on to 100 %.
    if (_stopFlag.load()) {
        _progress.terminate();  // a first pass's "terminate"; a next pass writes nothing
        return false;
    }
    _progress.finish(showProgress);
    const int64_t elapseMs = sdkzif::TC_TimeUtil::nowMs() - startMs;
    if (firstPass) {
        KLOG_INFO("firstIn end preparecount=" << count << "|item=" << interval.writeToJsonString() << "|days size="
                                              << days.size() << "|days=" << pipeJoined(days) << "|elapse=" << elapseMs);
    } else {
        KLOG_INFO("nextIn preparecount=" << 1 << "|item=" << interval.writeToJsonString() << "|days size="
                                         << days.size() << "|days=" << pipeJoined(days) << "|elapse=" << elapseMs);
    }
    return true;
}

int SignalProxy::prepareTradeDateBarData(int32_t tradeDate, const std::vector<std::string>& symbols,
                                         const algo::BarInterval& interval) {
    const int64_t startMs = sdkzif::TC_TimeUtil::nowMs();
    const bool backTest = isBackTest();
    if (!symbols.empty()) {
        const std::vector<std::string> missing =
            getSymbolsNotInLocal(symbols, tradeDate, interval.barType, interval.interval);
        std::ostringstream begin;
        begin << "prepareTradeDateBarData begin tradeDate=" << tradeDate << "|symbolPool size=" << symbols.size()
              << "|symbolsLocalNotFound size=" << missing.size() << "|item=" << interval.writeToJsonString();
        if (backTest) {
            KLOG_DEBUG(begin.str());
        } else {
            KLOG_INFO(begin.str());
        }
        if (!missing.empty() && fetchUntilSettled(tradeDate, missing, interval) != 0) return 1;
    }
    std::ostringstream end;
    end << "prepareTradeDateBarData end tradeDate=" << tradeDate << "|symbolPool size=" << symbols.size()
        << "|item=" << interval.writeToJsonString() << "|elapse=" << sdkzif::TC_TimeUtil::nowMs() - startMs;
    if (backTest) {
        KLOG_DEBUG(end.str());
    } else {
        KLOG_INFO(end.str());
    }
    return 0;
}

int SignalProxy::fetchUntilSettled(int32_t tradeDate, const std::vector<std::string>& missing,
                                   const algo::BarInterval& interval) {
    const auto config = StaticConfigManager::getInstance();
    int32_t timeouts = 0;
    int32_t refusals = 0;
    const auto dayText = [&] {
        std::ostringstream day;
        day << "tradedate=" << tradeDate << "|bartype=" << algo::barTypeToString(interval.barType)
            << "|interval=" << interval.interval << ",require size=" << missing.size();
        return day.str();
    };
    while (true) {
        algo::KBarList scratch;
        const int result =
            fetchBars(missing, tradeDate, interval.barType, interval.interval, scratch, DataRequester::preparation);
        if (result == 0 || _stopFlag.load()) return 0;
        if (result == RemoteEventClient::SYNC_TIMED_OUT) {
            std::ostringstream message;
            message << "Get tradedate bars timeout!You can wait for moment or kill the strategy and try later!"
                    << "tradedate=" << tradeDate << ",bartype=" << algo::barTypeToString(interval.barType)
                    << ",interval=" << interval.interval << ",require size=" << missing.size() << ",elapse ["
                    << static_cast<int64_t>(config->timeOut) * timeouts / 1000 << "] seconds!";
            KLOG_ERROR(message.str());
            sdkzif::printConsoleLine(message.str());
            ++timeouts;
            if (!warnAfterTimeout(message.str(), timeouts)) return 1;
            if (_stopFlag.load()) return 0;
        } else if (result == ENO_DATA_NOT_READY) {
            KLOG_ERROR("server data not ready!");
            if (!pauseUnlessStopped(config->timeOut)) return 0;
        } else if (result == ENO_DATA_UNCOMPRESS_FAIL || result == ENO_KBAR_DATA_UNVALID) {
            // Groups that do not read or whose bars are out of order were not stored: the day
            // is not prepared until a reply is sound.
            KLOG_ERROR("bar reply refused|" << dayText() << "|" << getErrMsg(result, 0));
            if (fetchRetriesUsedUp(++refusals)) {
                reportRefusedDay(dayText(), result);
                return 0;
            }
            if (!pauseUnlessStopped(FETCH_RETRY_PAUSE_MS)) return 0;
        } else {
            KLOG_ERROR("get kbar failed|" << dayText() << "|" << getErrMsg(result, 0));
            return 0;
        }
    }
}

void SignalProxy::reportRefusedDay(const std::string& day, int result) {
    const std::string message = "Get tradedate bars refused!" + day + "|" + getErrMsg(result, 0);
    KLOG_ERROR(message);
    sdkzif::printConsoleLine(message);
    const std::shared_ptr<StrategyEngineLink> engine = _owner.getStrategyProxy();
    if (engine && isBackTest()) engine->exitStrategy(result, false);
}

bool SignalProxy::warnAfterTimeout(const std::string& message, int32_t timeouts) {
    FetchTimeoutActions actions;
    actions.engine = [this] { return _owner.getStrategyProxy(); };
    // The close it causes is ours: it must not end a back-test (onClose).
    actions.forceReconnect = [this] { forceOwnReconnect(getClient(), _ownReconnect); };
    actions.pauseUnlessStopped = [this](int64_t milliseconds) { pauseUnlessStopped(milliseconds); };
    actions.clientName = "barproxy";
    return warnAfterFetchTimeout(actions, message, timeouts);
}

}  // namespace ryn
