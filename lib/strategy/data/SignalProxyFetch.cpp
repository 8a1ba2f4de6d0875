// Bar fetch and day-range queries of the bar-host client: the synchronous bar-set request, the
// locked fetch and save, the symbols a trade date's store lacks, the bars of one trade date, of a
// range of days and the ticks of a day, history reads, bar slots and the bar requirements.
#include <algorithm>
#include <climits>
#include <exception>
#include <sstream>

#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/FirstDataDate.h"
#include "common/StrategyException.h"
#include "common/TimeUnits.h"
#include "event/EventFactory.h"
#include "records/EnumerationTexts.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/FetchRetryLimit.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/data/SymbolDayChecks.h"
#include "strategy/store/KBarKey.h"
#include "strategy/store/QuoteListBin.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"
#include "util/platform/ThreadId.h"

namespace ryn {

namespace {

// Every bar-set request asks for compressed bar-group blobs.
constexpr int32_t kRequestBinType = 3;

// Bar type and interval of a span in seconds: minutes below a day, whole days from a day on.
void barTypeOfSpan(int32_t timeSpan, int32_t& barType, int32_t& interval) {
    // A span below kSecondsPerDay becomes minute bars and any longer span becomes daily bars.
    // Integer division truncates, so a span that is not a whole number of minutes or days loses
    // its remainder. For example, a span of twice kSecondsPerDay gives daily bars of interval 2.
    if (timeSpan < kSecondsPerDay) {
        barType = KBarSpan::kMinuteBarType;
        interval = static_cast<int32_t>(timeSpan / kSecondsPerMinute);
    } else {
        barType = KBarSpan::kDailyBarType;
        interval = static_cast<int32_t>(timeSpan / kSecondsPerDay);
    }
}

// The quotes of a stored tick blob; false with an ERROR line when it does not read whole.
bool readStoredQuotes(const std::string& blob, std::vector<algo::Quote>& quotes) {
    // Cleared first so the vector holds only this blob's quotes. After a throw, the quotes read
    // before the failure are still in it, so callers go by the return value, not the vector.
    quotes.clear();
    try {
        forEachQuoteInBin(blob, [&quotes](algo::Quote quote) { quotes.push_back(std::move(quote)); });
    } catch (const std::exception& error) {
        KLOG_ERROR("unpack quote blob failed!error=" << error.what() << "|size=" << blob.size());
        return false;
    }
    return true;
}

}  // namespace

// Delegates to SymbolDayChecks. The range and slot methods below use its market and symbol fields.
algo::RefData SignalProxy::checkSymbol(const std::string& symbol) { return SymbolDayChecks::checkSymbol(symbol); }

int SignalProxy::getBarsBySetSync(const algo::KBarSetReq& request, algo::KBarList& out, DataRequester requester) {
    const auto config = StaticConfigManager::getInstance();
    // The tag joins the calling thread's id and the current millisecond time. It goes into the
    // request event with the configured user.
    const std::string tag =
        std::to_string(sdkzif::platform::currentThreadId()) + std::to_string(sdkzif::TC_TimeUtil::nowMs());
    EventPtr event = createReqEvent(KBAR_SET_REQ_EVENT_ID, tag, config->user, std::string());
    event->setObject(request);

    const std::shared_ptr<RemoteEventClient> client = getClient();
    EventPtr reply;
    int result = RemoteEventClient::SYNC_INVALID_REQUEST;
    // Requests made for the preparation go through _preparationRequests; every other requester
    // sends directly on the client. Without a client, result stays SYNC_INVALID_REQUEST and is
    // logged and returned like a transport failure.
    if (client && requester == DataRequester::preparation) {
        result = _preparationRequests.send(*client, event, KBAR_SET_RSP_EVENT_ID, reply, config->timeOut);
    } else if (client) {
        result = client->sendRemoteEventSync(event, KBAR_SET_RSP_EVENT_ID, reply, config->timeOut);
    }
    // The reply is dereferenced only after a zero send result, so a failed or timed-out send never
    // touches it.
    if (result != 0) {
        KLOG_ERROR("getBarsSetSync failed!kbarReq size=" << request.symbols.size() << "|tradeDate=" << request.tradeDate
                                                         << "|ret=" << result);
        return result;
    }
    // A reply that reports a failure (not ready, or any other code) delivers nothing.
    const int32_t code = reply->getRspRet();
    if (code != 0) {
        KLOG_ERROR("getBarsSetSync failed!kbarReq size=" << request.symbols.size() << "|tradeDate=" << request.tradeDate
                                                         << "|rsp code=" << code << "|msg=" << reply->getRspMsg());
        return code;
    }
    // out is written only on full success. On any failure the caller's list is left as it was.
    out = reply->getObject<algo::KBarList>();
    return 0;
}

int SignalProxy::fetchBars(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                           int32_t interval, algo::KBarList& out, DataRequester requester) {
    // The lock spans the whole round trip, the save and both bookkeeping notes. Concurrent fetches
    // therefore wait, each up to the configured time-out, and the store never sees half of one
    // fetch's notes.
    std::lock_guard<std::mutex> lock(_fetchMutex);
    algo::KBarSetReq request;
    request.symbols = symbols;
    request.barType = barType;
    request.interval = interval;
    request.tradeDate = tradeDate;
    request.binType = kRequestBinType;
    int result = getBarsBySetSync(request, out, requester);
    // A reply that arrived but could not be saved counts as a failure for the notes below, because
    // the store does not hold those bars.
    if (result == 0) result = onBarUpdateBat(request.tradeDate, barType, interval, out);
    // Served, by any route (the preparation's too): a failed re-fetch of these groups is no
    // longer held against the history reads.
    if (result == 0) _refetches.served(KBarSpan::seconds(barType, interval), tradeDate, symbols);
    // Runs on success and failure alike, so the store's fetched/unfetched marks always reflect
    // this attempt's outcome.
    withStore([&](KBarProxy& store) {
        if (result == 0) {
            // Answered soundly for every symbol asked, also one without a group (no bars that day),
            // whatever an earlier attempt left noted.
            store.noteFetched(tradeDate, barType, interval, symbols);
        } else {
            // The day's bars exist but are not in the store: a history read must not pass over them.
            store.noteUnfetched(tradeDate, barType, interval, symbols, result);
        }
        return 0;
    });
    return result;
}

// Takes the symbols the store already holds for the day and span. A missing store file counts as
// holding none, so every tradable symbol is reported missing. Any other store error returns an
// empty list, which callers cannot tell apart from "nothing missing".
std::vector<std::string> SignalProxy::getSymbolsNotInLocal(const std::vector<std::string>& symbols,
                                                           int32_t tradeDate, int32_t barType, int32_t interval) {
    const int64_t startMs = sdkzif::TC_TimeUtil::nowMs();
    std::set<std::string> stored;
    const int result =
        withStore([&](KBarProxy& store) { return store.getSymbols(tradeDate, barType, interval, stored); });
    if (result == ENO_FILE_NOT_EXSIT) {
        KLOG_INFO("bar file is not exsit!need to get all!tradeDate=" << tradeDate << "|barType=" << barType
                                                                     << "|interval=" << interval);
    } else if (result != 0) {
        KLOG_ERROR("getSymbolsInLocal failed! tradeDate=" << tradeDate << "|barType=" << barType
                                                          << "|interval=" << interval << "|ret=" << result);
        return {};
    }
    std::vector<std::string> missing;
    int32_t notTrading = 0;
    for (const std::string& symbol : symbols) {
        // A stored symbol is never fetched. An unstored one is fetched only on a trading day when
        // it is listed and not suspended; every other case goes into the count logged as suspend
        // count.
        if (stored.count(symbol) != 0) continue;
        if (!SymbolDayChecks::isNotTradingDay(symbol, tradeDate) && SymbolDayChecks::isListed(symbol, tradeDate) &&
            !SymbolDayChecks::isSuspend(symbol, tradeDate)) {
            missing.push_back(symbol);
        } else {
            ++notTrading;
        }
    }
    KLOG_INFO("no local bar!size=" << missing.size() << "|poolsize=" << symbols.size()
                                   << "|suspend count=" << notTrading << "|tradeDate=" << tradeDate
                                   << "|elapse = " << sdkzif::TC_TimeUtil::nowMs() - startMs);
    return missing;
}

int SignalProxy::fetchMissing(const std::vector<std::string>& missing, std::size_t poolSize, int32_t tradeDate,
                              int32_t barType, int32_t interval) {
    // The retry limit, so that a bar host that never delivers cannot block the caller for ever.
    for (int32_t failed = 1;; ++failed) {
        algo::KBarList scratch;
        // The fetched bars are saved to the store inside fetchBars, so the returned list is not
        // needed here.
        const int result = fetchBars(missing, tradeDate, barType, interval, scratch, DataRequester::strategy);
        if (result == 0) return 0;
        KLOG_ERROR("getTradeDayBars failed!" << tradeDate << "| symbol size=" << poolSize << " error, ret:" << result);
        if (fetchRetriesUsedUp(failed)) {
            KLOG_ERROR("getTradeDayBars gave up after " << failed << " attempts!tradeDate=" << tradeDate
                                                        << "|missing size=" << missing.size() << "|ret=" << result);
            return result;
        }
        // Once an exit was requested, before this fetch or while it runs, the run is ending: a
        // failed attempt is not asked again, so that a call on the exit path (onTerminate, an
        // event still queued) waits one time-out at most instead of every retry.
        if (!pauseUnlessStopped(FETCH_RETRY_PAUSE_MS)) {
            // A failure, not a day without bars: the caller hears the last attempt's code.
            KLOG_ERROR("getTradeDayBars ended by an exit request or stop!tradeDate=" << tradeDate
                                                                                   << "|ret=" << result);
            return result;
        }
    }
}

int SignalProxy::getTradeDayBars(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                                 int32_t interval, algo::KBarList& out) {
    // The Call lives only for this query. Its ledger keeps one query from asking the bar host
    // twice for the same group.
    StoredGroupRefetches::Call call(_refetches, KBarSpan::seconds(barType, interval));
    return getTradeDayBars(symbols, tradeDate, barType, interval, out, call);
}

int SignalProxy::getTradeDayBars(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                                 int32_t interval, algo::KBarList& out, StoredGroupRefetches::Call& call) {
    // The head of the two lines about the day; made only when DEBUG lines are written.
    const auto dayHead = [&] {
        std::ostringstream head;
        head << " getTradeDayBars tradeDate=" << tradeDate << "|symbolPool size=" << symbols.size()
             << "|barType=" << algo::barTypeToString(barType) << "|interval=" << interval;
        return head.str();
    };
    KLOG_DEBUG(dayHead());
    std::vector<std::string> needed;
    for (const std::string& symbol : symbols) {
        // Symbols not listed or suspended that day are never sent to the bar host.
        // getSymbolsNotInLocal then also drops non-trading days.
        if (SymbolDayChecks::isListed(symbol, tradeDate) && !SymbolDayChecks::isSuspend(symbol, tradeDate)) {
            needed.push_back(symbol);
        }
    }
    KLOG_DEBUG(dayHead() << "|needSymbols size=" << needed.size());
    const std::vector<std::string> missing = getSymbolsNotInLocal(needed, tradeDate, barType, interval);
    if (!missing.empty()) {
        // Through the call's ledger: a group this call asked about already is not asked again,
        // and one another reader is fetching is waited for.
        const int fetched = askBarHost(call, tradeDate, missing, symbols.size(), barType, interval,
                                       StoredGroupRefetches::Asker::missing);
        // A failed fetch ends the query before any load, so out receives nothing.
        if (fetched != 0) return fetched;
    }
    // Loads with the caller's full symbol list, not the filtered one. Symbols skipped above still
    // come back if the store holds their groups.
    int result = withStore(
        [&](KBarProxy& store) { return store.loadTradeDayBarSet(tradeDate, barType, interval, symbols, out); });
    // A day with no file at all succeeds with out unchanged.
    if (result == ENO_FILE_NOT_EXSIT) return 0;  // no file: an empty day
    KLOG_DEBUG(" getTradeDayBars  succ tradeDate=" << tradeDate << "|symbolPool size=" << symbols.size()
                                                   << "|barType=" << algo::barTypeToString(barType)
                                                   << "|interval=" << interval << "|data size=" << out.data.size()
                                                   << "|bin data size=" << out.binBuf.size());
    return result;
}

int SignalProxy::getTradeDayBars(int32_t tradeDate, const std::vector<std::string>& symbols, int32_t timeSpan,
                                 const BarsCallback& callback) {
    int32_t barType = 0;
    int32_t interval = 0;
    barTypeOfSpan(timeSpan, barType, interval);
    // The callback runs once per symbol with that symbol's group, in the order readTradeDayGroups
    // reads them.
    return readTradeDayGroups(symbols, tradeDate, barType, interval, callback);  // one call per symbol
}

int SignalProxy::getRangeDaysBars(int32_t beginDate, int32_t endDate, const std::string& symbol, int32_t timeSpan,
                                  int32_t priceMode, const BarsCallback& callback, bool skipSuspended) {
    int32_t barType = 0;
    int32_t interval = 0;
    barTypeOfSpan(timeSpan, barType, interval);
    const algo::RefData refData = checkSymbol(symbol);
    // A negative begin date comes from a caller that found no earlier trading day. It returns
    // success with the callback never called.
    if (beginDate < 0) return 0;  // no earlier trading day: no data
    if (skipSuspended && beginDate == endDate && SymbolDayChecks::isSuspend(symbol, endDate)) return 0;

    std::vector<int32_t> days;
    // Days are the market's trading days between the two dates. A symbol not listed on the end
    // date gets no callback either.
    MarketSessionManager::getInstance()->getTradingDay(refData.tradeMarket, beginDate, endDate, days);
    if (days.empty() || !SymbolDayChecks::isListed(symbol, endDate)) return 0;

    std::vector<algo::KBar> bars;
    const auto append = [&bars](const std::vector<algo::KBar>& group) {
        bars.insert(bars.end(), group.begin(), group.end());
    };
    // Days are read oldest first and appended. The first failing day ends the call with its code,
    // before any callback.
    for (const int32_t day : days) {
        const int result = readTradeDayGroups({symbol}, day, barType, interval, append);
        if (result != 0) return result;
    }
    // With priceMode 0 the bars stay unadjusted. Any other mode runs the whole range through
    // ExFactorUtil in one go.
    if (priceMode != 0) {
        std::vector<algo::KBar> adjusted;
        ExFactorUtil::getInstance()->adjustBars(adjusted, bars, priceMode);
        bars.swap(adjusted);
    }
    if (!skipSuspended) {
        // Fewer traded days than calendar trading days means suspended days left gaps. With none
        // traded and a suspension at the end, the range is rebuilt from the last traded day
        // instead.
        const int32_t tradedDays = SymbolDayChecks::getTradeDayInterval(symbol, beginDate, endDate, true);
        if (tradedDays != static_cast<int32_t>(days.size())) {
            if (tradedDays == 0 && SymbolDayChecks::isSuspend(symbol, endDate)) {
                return fillSuspendedRange(endDate, days.back(), refData, timeSpan, barType, interval, callback);
            }
            const std::vector<int64_t> stops =
                MarketSessionManager::getInstance()->getBarTimeStops(days.back(), refData, timeSpan);
            if (!stops.empty()) {
                // One slot per stop per day. For example, 3 days with 48 stops each ask for 144
                // slots ending at the last day's final stop. The product is taken in 64 bits and
                // capped at INT32_MAX before narrowing.
                const int64_t count = static_cast<int64_t>(days.size()) * static_cast<int64_t>(stops.size());
                bars = fillHistoryBars(bars, symbol, timeSpan, stops.back(),
                                       static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)), false);
            }
        }
    }
    callback(bars);
    return 0;
}

int SignalProxy::fillSuspendedRange(int32_t endDate, int32_t lastDay, const algo::RefData& refData,
                                    int32_t timeSpan, int32_t barType, int32_t interval,
                                    const BarsCallback& callback) {
    const std::string& symbol = refData.symbol;
    // Looks back from the end date for the last day the symbol traded. A result of zero or less
    // means none was found, and the method fails.
    const int32_t lastTraded = SymbolDayChecks::getLastUnsuspendedDate(symbol, endDate);
    if (lastTraded <= 0) {
        KLOG_ERROR("getLastTradeDate failed!symbol=" << symbol << "|tardeDate=" << endDate);
        return ENO_FAIL;
    }
    std::vector<algo::KBar> traded;
    const int result = getTradeDayBars(lastTraded, {symbol}, timeSpan, [&](const std::vector<algo::KBar>& bars) {
        traded.insert(traded.end(), bars.begin(), bars.end());
    });
    // A failed read returns its code. A day with no bars returns 0 after the error line, so the
    // callback is simply not called.
    if (result != 0 || traded.empty()) {
        KLOG_ERROR("fill data failed!symbol=" << symbol << "|tardeDate=" << endDate << "|barType=" << barType
                                              << "|interval=" << interval);
        return result;
    }
    // Whole days from the last traded day to the range's last day.
    const int64_t shiftMs = (DateUtil::dateStrToSec(std::to_string(lastDay)) -
                             DateUtil::dateStrToSec(std::to_string(lastTraded))) * 1000;
    // A suspended bar keeps only the close as every price and zeroes all volume, turnover and
    // position fields. Each flattened bar is dated on the range's last day.
    const auto flatten = [&](algo::KBar bar) {
        bar.tradeDate = lastDay;
        bar.open = bar.high = bar.low = bar.close;
        bar.volume = bar.turnover = bar.totalVolume = bar.totalTurnover = 0;
        bar.position = bar.settle = bar.preSettle = 0;
        bar.isSuspended = 1;
        return bar;
    };
    // Exactly one day span yields a single flat bar built from the first traded bar, moved onto
    // the last day.
    if (timeSpan == kSecondsPerDay) {
        algo::KBar flat = flatten(traded.front());
        flat.timeStop += shiftMs;
        callback({flat});
        return 0;
    }
    const std::vector<int64_t> stops = MarketSessionManager::getInstance()->getBarTimeStops(lastDay, refData, timeSpan);
    // The seed carries the last traded close into every filled slot. Its time is the first traded
    // bar's stop moved onto the last day. Filling then runs to the last traded stop, also moved,
    // for as many slots as the last day has stops.
    algo::KBar seed = flatten(traded.back());
    seed.preClose = seed.close;
    seed.timeStop = traded.front().timeStop + shiftMs;
    std::vector<algo::KBar> filled = fillHistoryBars({seed}, symbol, timeSpan, traded.back().timeStop + shiftMs,
                                                     static_cast<int32_t>(stops.size()), false);
    // The first filled bar's previous close is set back to that of the last traded bar.
    if (!filled.empty()) filled.front().preClose = traded.back().preClose;
    callback(filled);
    return 0;
}

int SignalProxy::getTradeDayQuotes(int32_t tradeDate, const std::string& symbol, algo::KBarList& out) {
    // Tick data is read as bar type kTickBarType with interval 0 through the same day path as
    // bars.
    StoredGroupRefetches::Call call(_refetches, KBarSpan::seconds(KBarSpan::kTickBarType, 0));
    return getTradeDayQuotes(tradeDate, symbol, out, call);
}

int SignalProxy::getTradeDayQuotes(int32_t tradeDate, const std::string& symbol, algo::KBarList& out,
                                   StoredGroupRefetches::Call& call) {
    const int result = getTradeDayBars({symbol}, tradeDate, KBarSpan::kTickBarType, 0, out, call);
    if (result != 0) return result;
    // A tick day must come back as exactly one blob with exactly one key. Any other shape is
    // reported as a decompression failure, not as data.
    if (out.binBufKey.size() != out.binBuf.size()) {
        KLOG_ERROR("binBufKey size not match binBuf size !binBuf size=" << out.binBuf.size()
                                                                        << "|binBufKey size=" << out.binBufKey.size());
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    if (out.binBuf.size() != 1) {
        KLOG_ERROR("binBuf size must be 1!binBuf size=" << out.binBuf.size()
                                                        << "|binBufKey size=" << out.binBufKey.size());
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    return 0;
}

int SignalProxy::getTradeDayQuotes(int32_t tradeDate, const std::string& symbol, const QuoteCallback& callback) {
    std::vector<algo::Quote> quotes;
    // The lambda reads the day's blob. A blob that does not read whole is dropped from the store
    // and listed as unreadable, and readFetchingUnreadable acts on that list.
    const int result = readFetchingUnreadable(
        {symbol}, KBarSpan::kTickBarType, 0, StoredGroupRefetches::Asker::query,
        [&](const std::vector<std::string>&, StoredGroupRefetches::Call& call,
            std::vector<StoredGroupRefetches::SymbolDay>& unreadable) {
            algo::KBarList list;
            const int loaded = getTradeDayQuotes(tradeDate, symbol, list, call);
            if (loaded != 0) return loaded;
            if (readStoredQuotes(list.binBuf.front(), quotes)) return 0;
            dropUnreadable(tradeDate, KBarSpan::kTickBarType, 0, symbol);
            unreadable.emplace_back(symbol, tradeDate);
            return static_cast<int>(ENO_DATA_UNCOMPRESS_FAIL);
        });
    if (result != 0) return result;
    // Quotes reach the callback only after the whole blob read cleanly, one call per quote in blob
    // order.
    for (const algo::Quote& quote : quotes) callback(quote);
    return 0;
}

int SignalProxy::getBars(const algo::KBarReq& request, std::vector<algo::KBar>& bars) {
    bars.clear();
    algo::RefData refData;
    // An unknown symbol is not an error: success with no bars.
    if (RefDataManager::getInstance()->getRefData(request.symbol, refData) != 0) return 0;
    algo::KBarList list;
    const int result = readFetchingUnreadable(
        {request.symbol}, request.barType, request.interval, StoredGroupRefetches::Asker::history,
        [&](const std::vector<std::string>&, StoredGroupRefetches::Call&,
            std::vector<StoredGroupRefetches::SymbolDay>& unreadable) {
            // Cleared at the start of each run, so that if the lambda runs again, an earlier run's
            // bars are not kept.
            list.data.clear();
            int32_t unreadableDay = 0;
            const int loaded = withStore([&](KBarProxy& store) {
                // Walks backward from the request's end time for up to the requested count.
                return store.loadReverse(refData, request.barType, request.interval, request.endTime, request.count,
                                         list, unreadableDay);
            });
            // The walk ends at a group that does not read, which the store dropped.
            if (unreadableDay != 0) unreadable.emplace_back(request.symbol, unreadableDay);
            return loaded;
        });
    // A day that does not read is reported: the bars before it alone would be a wrong history.
    if (result == 0) bars.swap(list.data);
    return result;
}

BarSlots SignalProxy::getBarTimesByCount(const std::string& symbol, int32_t timeSpan, int64_t endTime,
                                         int32_t count) {
    if (count <= 0) throw StrategyException("Invalid count: '" + std::to_string(count) + "' <= 0");
    const algo::RefData refData = checkSymbol(symbol);
    MarketSessionManager& calendar = *MarketSessionManager::getInstance();
    // The trade date that holds endTime starts the walk backward, one calendar date at a time.
    int32_t date = calendar.getTradeDateByTime(endTime, refData.tradeMarket);
    if (date <= 0) date = std::stoi(DateUtil::msToDateStr(endTime));  // beyond the calendar's last day
    BarSlots slots;
    // Stops at count slots or before kFirstDataDate, so too large a count returns fewer slots
    // rather than walking for ever. A date with an empty stop list adds nothing.
    for (; slots.size() < static_cast<std::size_t>(count) && date >= kFirstDataDate; date = DateUtil::prevDate(date)) {
        const std::vector<int64_t> stops = calendar.getBarTimeStops(date, refData, timeSpan);
        for (auto stop = stops.rbegin(); stop != stops.rend() && slots.size() < static_cast<std::size_t>(count);
             ++stop) {
            // Stops run newest first and skip any after endTime. For example, with stops s1 < s2 <
            // s3 < s4, endTime between s2 and s3, and count 3, the slots are s2, s1, then the
            // previous date's last stop.
            if (*stop <= endTime) slots.emplace_back(date, *stop);
        }
    }
    return slots;
}

std::vector<algo::KBar> SignalProxy::fillHistoryBars(const std::vector<algo::KBar>& bars, const std::string& symbol,
                                                     int32_t timeSpan, int64_t endTime, int32_t count,
                                                     bool includeLatest) {
    // The slot generator is handed over as a lambda, so fillHistoryBarsToSlots decides how many
    // slots it asks for.
    return fillHistoryBarsToSlots(bars, count, includeLatest, [&](int32_t slots) {
        return getBarTimesByCount(symbol, timeSpan, endTime, slots);
    });
}

void SignalProxy::setRequireBars(int32_t timeSpan, int32_t count) {
    int32_t barType = 0;
    int32_t interval = 0;
    barTypeOfSpan(timeSpan, barType, interval);
    // Days needed from a bar count. A negative count counts as 0. Minute bars assume 240 per day
    // of one-minute span: 480 five-minute bars give 480 × 5 / 240 = 10. Daily bars use the count
    // directly. One day is always added on top.
    int64_t days = count < 0 ? 0 : count;
    if (barType == KBarSpan::kMinuteBarType) days = days * interval / 240;
    days += 1;
    // Computed in 64 bits and capped at INT32_MAX before narrowing, so a huge count cannot wrap.
    const int32_t prepareDays = static_cast<int32_t>(std::min<int64_t>(days, INT32_MAX));
    int32_t known = _maxPrepareCount.load();
    // Raises _maxPrepareCount to the largest value requested so far. A failed
    // compare_exchange_weak reloads known, so the loop ends once the stored value is already
    // larger.
    while (prepareDays >= known && !_maxPrepareCount.compare_exchange_weak(known, prepareDays)) {
    }
    // The owner hears of every requested span, whether or not it raised the maximum.
    _owner.addBarInterval(barType, interval, prepareDays);
    withStore([&](KBarProxy& store) {
        // Unlike the maximum above, the per-span cache days take the latest request for that span,
        // even if it is smaller than an earlier one.
        store.cacheDays[KBarSpan::seconds(barType, interval)] = prepareDays;
        return 0;
    });
}

}  // namespace ryn
