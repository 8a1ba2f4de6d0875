#pragma once
// The client of the bar host, the server that delivers K-bars. It fetches the bars of whole
// trade dates into the local K-bar store, answers bar and tick questions from that store,
// passes the live bars the bar host pushes (event 3202) to the strategy engine, and forwards the
// timed daily-bar notice (event 3207). One instance per data manager, which owns it.
//
// Threads: the I/O thread runs the connection callbacks and the event handlers (live bars, timed
// notices, the re-registration after a reconnect); the interpreter's thread initialises it,
// subscribes, registers and queries; fetches run on the caller's thread (the interpreter's or
// the back-test preparation thread) and are serialised by the fetch mutex; stop runs on the
// thread that terminates the engine, or on the Ctrl-C watcher's at a second Ctrl-C.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "event/Event.h"
#include "event/ProcessEvent.h"
#include "event/RemoteEventClient.h"
#include "records/algo/BarInterval.h"
#include "records/algo/KBar.h"
#include "records/algo/KBarList.h"
#include "records/algo/KBarReq.h"
#include "records/algo/KBarSetReq.h"
#include "records/algo/Quote.h"
#include "records/algo/RefData.h"
#include "strategy/data/BarClientOwner.h"
#include "strategy/data/ConsoleProgress.h"
#include "strategy/data/HistoryBarFill.h"
#include "strategy/data/PreparationRequests.h"
#include "strategy/data/StoredGroupRefetches.h"
#include "strategy/store/KBarProxy.h"

namespace ryn {

// The key of a live-bar subscription and of the K-bar store's caches: symbol, "_", bar span in
// seconds (interval * 60 for minutes, 0 for ticks, interval * 86400 for every other bar type).
std::string getKBarKey(const std::string& symbol, int32_t barType, int32_t interval);

class SignalProxy : public ProcessEvent<SignalProxy> {
public:
    using BarCallback = std::function<void(const algo::KBar&)>;
    using BarsCallback = std::function<void(const std::vector<algo::KBar>&)>;
    using QuoteCallback = std::function<void(const algo::Quote&)>;

    static constexpr int32_t KBAR_UPDATE_EVENT_ID = 3202;
    static constexpr int32_t KBAR_SET_REQ_EVENT_ID = 3203;
    static constexpr int32_t KBAR_SET_RSP_EVENT_ID = 3204;
    static constexpr int32_t KBAR_TIMING_NOTIFY_REQ_EVENT_ID = 3206;
    static constexpr int32_t KBAR_TIMING_NOTIFY_RSP_EVENT_ID = 3207;
    // The pause before a failed fetch (not a time-out) is asked again.
    static constexpr int64_t FETCH_RETRY_PAUSE_MS = 100;

    explicit SignalProxy(BarClientOwner& owner);
    // Stops the client, so that no connection callback reaches a destroyed object.
    ~SignalProxy() override;

    // Data-interface mode: connects to the bar host without a bar callback; history reads never
    // consult the current day's bars.
    void initSignalProxy(const std::string& userId, const std::string& host, int32_t port,
                         const std::string& cacheDir);
    // Strategy mode: keeps the engine's bar callback and connects; the cache lies under the
    // configured bar data path; history-only in a back-test.
    void initSignalProxy(const std::string& userId, const std::string& host, int32_t port, BarCallback barCallback);
    // Makes a new K-bar store and a new "BarClient" client (heartbeat on) in place of earlier
    // ones; the store's init result.
    bool initBarNet(const std::string& userId, const std::string& host, int32_t port, const std::string& cacheDir,
                    RemoteEventClient::EventCallback eventCallback,
                    RemoteEventClient::ConnectionStateCallback connectionStateCallback,
                    RemoteEventClient::FailureCallback failureCallback, bool historyOnly);

    // --- Connection callbacks (I/O thread) ---
    void onNetEvent(const EventPtr& event);
    void onConnect(bool connected);
    void onNetError(int32_t code, const std::string& message);
    void onClose();

    // Saves a fetched bar list into the K-bar store; the store's result. On the day a live run
    // started inside trading hours, the first batch of each span goes only to the current day's
    // bars.
    virtual int onBarUpdateBat(int32_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list);

    // Drops the store's current-day bars (the date is not used).
    void clearPending(int32_t tradeDate);

    // An exit request: the preparation stops for good, a first pass's open console line ends
    // with "terminate", the preparation's pending bar request ends unanswered and the pauses in
    // progress end at once. The client stays for the strategy's data calls while it is told of
    // the exit: each fetch, the one in progress included, makes one attempt with its usual
    // time-out (a request in flight ends at its reply or time-out) and is not asked again.
    void stopFetching();
    // Stops the preparation as stopFetching does, then stops and releases the client the first
    // time it finds one: from then on a fetch is refused with a code.
    void stop();
    bool isStopped() const { return _stopFlag.load(); }

    // --- Bar fetch and day-range queries (caller's thread) ---
    // Request 3203, reply 3204 within the configured time-out: 0 with the reply's list in out;
    // 9998 / 9999 from the request (9998 also for the preparation's request once it was stopped;
    // an exit request ends the preparation's request in flight: PreparationRequests.h);
    // the reply's own result code when it is not 0 (out unchanged).
    int getBarsBySetSync(const algo::KBarSetReq& request, algo::KBarList& out,
                         DataRequester requester = DataRequester::strategy);
    // Under the fetch mutex: requests the symbols' bars of the trade date and saves the reply into
    // the store; the request's or the save's result.
    int fetchBars(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType, int32_t interval,
                  algo::KBarList& out, DataRequester requester);
    // The symbols, in input order, that the store lacks for the trade date and span and that
    // trade on it (a trading day of their market, listed, not suspended).
    std::vector<std::string> getSymbolsNotInLocal(const std::vector<std::string>& symbols, int32_t tradeDate,
                                                  int32_t barType, int32_t interval);
    // The stored blobs of the symbols for the trade date, fetching the missing ones first. A
    // failing fetch is asked again every 100 ms, up to the configured number of retries after the
    // first attempt, then its code is returned; once an exit was requested (before the fetch or
    // while it runs) or the client stopped, a failed attempt is not asked again and its code is
    // returned (out unchanged); after stop a fetch is refused with 9998.
    int getTradeDayBars(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                        int32_t interval, algo::KBarList& out);
    // The same, each symbol's decoded bars handed to the callback as they are decoded (one call
    // per blob, oldest bar first); 11 when blobs and keys differ in number. A stored group that
    // does not read is never served: it is fetched again and then delivered
    // (readFetchingUnreadable); when that fetch fails, its code is returned and the groups
    // delivered before stay delivered; when the group still does not read after it, 11.
    int getTradeDayBars(int32_t tradeDate, const std::vector<std::string>& symbols, int32_t timeSpan,
                        const BarsCallback& callback);
    // The bars of one symbol over the trading days from begin to end, price-adjusted by the mode
    // (0 none), suspended days filled with flat bars unless skipSuspended; the callback is called
    // at most once. A begin of -1 (no earlier trading day) gives no data.
    int getRangeDaysBars(int32_t beginDate, int32_t endDate, const std::string& symbol, int32_t timeSpan,
                         int32_t priceMode, const BarsCallback& callback, bool skipSuspended);
    // The symbol's tick blob of the trade date: 0 with exactly one blob in out, else 11.
    int getTradeDayQuotes(int32_t tradeDate, const std::string& symbol, algo::KBarList& out);
    // The same, each stored quote handed to the callback in order; a stored tick blob that does
    // not read is fetched again (readFetchingUnreadable): the fetch's code when it fails, 11 when
    // the blob still does not read.
    int getTradeDayQuotes(int32_t tradeDate, const std::string& symbol, const QuoteCallback& callback);
    // The request's bars from the store (oldest first) into `bars`: 0 (no bars for an unknown
    // symbol), or the code of a day that could not be read (`bars` then empty). Each stored group
    // the walk meets that does not read is fetched again (readFetchingUnreadable), and only a
    // failed fetch (or one that failed within its back-off), or a group that still does not
    // read, fails the read.
    int getBars(const algo::KBarReq& request, std::vector<algo::KBar>& bars);
    // The `count` latest bar slots of the symbol's market at or before the end time, newest
    // first; a count below 1 throws "Invalid count: '<count>' <= 0".
    BarSlots getBarTimesByCount(const std::string& symbol, int32_t timeSpan, int64_t endTime, int32_t count);
    // The bars (oldest first) aligned to the `count` latest slots up to the end time, empty slots
    // filled with flat suspended bars; a negative count throws "error count, need positive!!".
    std::vector<algo::KBar> fillHistoryBars(const std::vector<algo::KBar>& bars, const std::string& symbol,
                                            int32_t timeSpan, int64_t endTime, int32_t count, bool includeLatest);
    // The symbol's reference data; "symbol not exist: '<symbol>'" for an unknown one.
    static algo::RefData checkSymbol(const std::string& symbol);
    // Requires `count` bars of the span: the trading days they reach back (plus one) go to the
    // owner's required intervals, the largest such number to getMaxPrepareCount, and the
    // store's read cache keeps that many days for the span.
    void setRequireBars(int32_t timeSpan, int32_t count);

    // --- Live bars ---
    // Subscribes an event at the bar host with the key (kept for re-subscribing after a
    // reconnect).
    void subscribe(int32_t eventId, const std::string& key);
    // Registers the live-bar handler and subscribes every symbol not subscribed by the last call
    // with the bar key of each interval; then remembers exactly this call's symbols. Stops early
    // once the client is stopping.
    void subscribeBarUpdate(const std::vector<std::string>& symbols, const std::vector<algo::BarInterval>& intervals);
    // Handler of 3202: the pushed bar, final.
    void processNewBar(const EventPtr& event);
    // Merges the bar into the store's current-day bars and passes it to the bar callback, unless
    // it is a timing-capable bar that arrived after the registered notify second.
    void onNewBar(const algo::KBar& bar, bool isFinal);

    // --- Timed daily-bar notices (live runs) ---
    // Registers the notice of the interval's bars at the second of the day for the symbols
    // (request 3206) and keeps the registration; nothing in a back-test, without symbols, at
    // second 0 or for a span below 300 seconds.
    void regTimingDailyBarUpdate(const std::vector<std::string>& symbols, int64_t notifyTimeSec,
                                 const algo::BarInterval& interval);
    // Sends the kept registration again (every connect); nothing before a registration.
    void reRegTimingDailyBarUpdate();
    // Handler of 3207: on a trading day of a trade market, marks today's notice as arrived, tells
    // the strategy server and passes the notice's bars on.
    void processTimingBarUpdate(const EventPtr& event);
    // Whether the notice of that trade date ("%Y%m%d") has arrived; a check for another date
    // clears the mark. Always false in a back-test.
    bool checkTimingBarNotified(const std::string& tradeDate);

    // --- Bar preparation for history and back-test ---
    // Fixes the run's start date, the oldest trading day the required bars reach back to (also
    // the store's oldest date for history reads) and whether the run starts in trading hours.
    bool startThread(int32_t tradeDate);
    // A live run started between the earliest open and the latest close (+10 s) of the trade
    // markets; never in a back-test. "Now" is the second of the day the clock reads.
    bool checkStartInTrading(int32_t tradeDate);
    // The local second of the day the start-in-trading check compares with the markets' hours:
    // the system clock, unless another (a test's) is handed in before the start.
    using SecondsOfDayClock = std::function<int64_t()>;
    void setSecondsOfDayClock(SecondsOfDayClock clock);
    // The steady clock (milliseconds) of the back-offs of failed re-fetches: steady_clock,
    // unless a test hands in another.
    void setRefetchClock(StoredGroupRefetches::SteadyClock clock) { _refetches.setClock(std::move(clock)); }
    // Where a first pass's console output goes: standard output, unless a test records it.
    void setProgressWriter(ConsoleProgress::Writer writer) { _progress.setWriter(std::move(writer)); }
    // For every required span: its first pass covers its required trading days before the date
    // (the date too in a back-test or a start in trading hours), later passes one day. A date not
    // after the last prepared one is refused.
    void prepareHistoryBarData(int32_t tradeDate);
    // Fetches what the store lacks of one trade date and span; 0, or 1 when the engine is gone
    // while time-outs are reported.
    int prepareTradeDateBarData(int32_t tradeDate, const std::vector<std::string>& symbols,
                                const algo::BarInterval& interval);

    // --- State read by the data manager ---
    int32_t getLastPrepareTradeDate() const { return _lastPrepareTradeDate.load(); }
    int32_t getMaxPrepareCount() const { return _maxPrepareCount.load(); }
    // The client and the K-bar store; empty before initBarNet (the client also after stop).
    std::shared_ptr<RemoteEventClient> getClient() const;
    std::shared_ptr<KBarProxy> getKBarStore() const;

    // The start of a run (set by the preparation's start-up step).
    void setStartInTrading(int32_t startTradeDate, bool startInTrading);

private:
    // The trade-date bar key of onBarUpdateBat: the date's text, "_", the span in seconds.
    static std::string tradeDateBarKey(int32_t tradeDate, int32_t barType, int32_t interval);
    static std::string batchLine(int32_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list,
                                 const std::string& key, bool onlyToCache, int64_t elapseMs);
    // A save the store could not write: an ERROR line and a console line, and in a back-test the
    // engine (when given) is asked to exit with the store's code.
    static void reportFailedSave(int32_t tradeDate, int32_t barType, int32_t interval, int result,
                                 StrategyEngineLink* engine);
    // Whether this batch is the first of its span on the day a live run started in trading
    // hours (and notes it); called with the fetch mutex held.
    bool takeStartInTradingBatch(int32_t tradeDate, const std::string& key, const StrategyEngineLink& engine);
    BarCallback barCallback() const;
    // Runs `read` on the store under the store mutex (the store's caches have no lock of their
    // own, and queries on the interpreter's thread meet the preparation thread's saves); 1 when
    // there is no store yet.
    template <typename Operation>
    int withStore(Operation operation);
    // Waits up to `milliseconds`, waking at once on an exit request or stop; whether the wait ran
    // out (not stopped).
    bool pauseUnlessStopped(int64_t milliseconds);
    // The fetch loop of getTradeDayBars (`poolSize`: the symbols asked about, for the log): 0, or
    // the code of the last attempt.
    int fetchMissing(const std::vector<std::string>& missing, std::size_t poolSize, int32_t tradeDate,
                     int32_t barType, int32_t interval);
    // The pool markets' trading days before the date, up to count each, and the date itself in a
    // back-test or a start in trading hours.
    std::set<int32_t> preparationDays(int32_t tradeDate, int32_t count);
    // One pass over the days of a span; false when stopped.
    bool preparePass(int32_t tradeDate, const algo::BarInterval& interval, bool firstPass);
    // The fetch loop of one day: retried after time-outs (with warnings, forced reconnects and
    // the exit request), not-ready answers and refused replies (up to the retry count; then a
    // back-test ends with the refusal's code); 1 when the engine is gone.
    int fetchUntilSettled(int32_t tradeDate, const std::vector<std::string>& missing,
                          const algo::BarInterval& interval);
    // A refused reply that the retries did not mend: shown, and in a back-test the run ends
    // with its code, as it would with wrong history.
    void reportRefusedDay(const std::string& day, int result);
    // The warnings after the n-th time-out; false when the engine is gone.
    bool warnAfterTimeout(const std::string& message, int32_t timeouts);
    // The getTradeDayBars and getTradeDayQuotes above within one call of the caller's: the
    // missing groups are asked about through the call's ledger (askBarHost).
    int getTradeDayBars(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                        int32_t interval, algo::KBarList& out, StoredGroupRefetches::Call& call);
    int getTradeDayQuotes(int32_t tradeDate, const std::string& symbol, algo::KBarList& out,
                          StoredGroupRefetches::Call& call);
    // One round of a read of stored groups over `symbols` within `call`: 0, or the code that ended
    // it, with the (symbol, trade date) of each stored group it met that did not read (dropped by
    // the store: KBarProxy::dropUnreadable, so that they count as missing) added to `unreadable`.
    using StoredGroupsRead = std::function<int(const std::vector<std::string>& symbols,
                                               StoredGroupRefetches::Call& call,
                                               std::vector<StoredGroupRefetches::SymbolDay>& unreadable)>;
    // The one way the reads of stored groups (history, day and range bars, ticks) meet a stored
    // group that does not read. Each such (symbol, day) the read itself met is asked of the bar
    // host once per call (askBarHost, as the `asker`), and `read` runs again over those symbols,
    // until it answers in full, or it meets again a group this call asked about (its fetch's code,
    // or 11 when that fetch was served), or a fetch fails (its code). The read's result otherwise.
    int readFetchingUnreadable(const std::vector<std::string>& symbols, int32_t barType, int32_t interval,
                               StoredGroupRefetches::Asker asker, const StoredGroupsRead& read);
    // Asks the bar host about the groups a round of `call` met unreadable, day by day: 0, the code
    // of a fetch that failed, or the end of the repair of a group this call asked about already.
    int repairUnreadable(StoredGroupRefetches::Call& call,
                         const std::vector<StoredGroupRefetches::SymbolDay>& unreadable, int32_t barType,
                         int32_t interval, StoredGroupRefetches::Asker asker);
    // The shared fetch of the symbols' groups of the trade date (fetchMissing, `poolSize` for its
    // log) within `call` (StoredGroupRefetches::ask): 0, or the first failed answer's code.
    int askBarHost(StoredGroupRefetches::Call& call, int32_t tradeDate, const std::vector<std::string>& symbols,
                   std::size_t poolSize, int32_t barType, int32_t interval, StoredGroupRefetches::Asker asker);
    // The store's dropUnreadable under the store mutex.
    void dropUnreadable(int32_t tradeDate, int32_t barType, int32_t interval, const std::string& symbol);
    // Saves a fetched bar list into the store; the store's result.
    int saveBars(int32_t tradeDate, int32_t barType, int32_t interval, const algo::KBarList& list, bool onlyToCache);
    // The decoded bars of the symbols' stored groups of the trade date (fetched first when
    // missing), each group handed to `deliver` as it is decoded (oldest bar first), through
    // readFetchingUnreadable: a group that does not read is delivered once fetched again, and a
    // failed fetch leaves the groups delivered before delivered; 11 when blobs and keys differ in
    // number.
    int readTradeDayGroups(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                           int32_t interval, const BarsCallback& deliver);
    // The bars of one stored group blob, oldest first; false with one ERROR line when it does not
    // read (does not uncompress or decode, or its bars do not come in increasing timeStop).
    static bool decodeStoredBars(const std::string& symbol, const std::string& blob, int32_t tradeDate,
                                 int32_t barType, int32_t interval, std::vector<algo::KBar>& bars);
    // A range suspended to its end date: the bars of the last day traded on or before the end
    // date, moved to the range's last trading day.
    int fillSuspendedRange(int32_t endDate, int32_t lastDay, const algo::RefData& refData, int32_t timeSpan,
                           int32_t barType, int32_t interval, const BarsCallback& callback);
    static bool isBackTest();

    BarClientOwner& _owner;

    std::atomic<int32_t> _lastPrepareTradeDate{0};
    // Guards the bar callback, the store and the client pointers (replaced by initBarNet and
    // stop while other threads use them); users take copies.
    mutable std::mutex _membersMutex;
    BarCallback _barCallback;
    std::shared_ptr<KBarProxy> _kbarStore;
    // Serialises the fetches: request and save, across threads.
    std::mutex _fetchMutex;
    std::shared_ptr<RemoteEventClient> _client;
    std::set<std::string> _startInTradingBarKeys;  // under _fetchMutex
    std::atomic<int32_t> _maxPrepareCount{1};
    std::atomic<int32_t> _startTradeDate{0};
    std::atomic<bool> _startInTrading{false};
    SecondsOfDayClock _secondsOfDayClock;  // set before the start, read by checkStartInTrading
    std::atomic<int32_t> _firstTradeDate{0};
    std::unordered_set<std::string> _subscribedSymbols;  // interpreter's thread only
    // Set for good by an exit request and by stop: the preparation stops, and a fetch of the
    // strategy's is not asked again.
    std::atomic<bool> _stopFlag{false};
    std::mutex _stopMutex;  // with _stopCondition: pauses that wake on stop and exit requests
    std::condition_variable _stopCondition;
    // The preparation's bar requests: an exit request ends the one in flight.
    PreparationRequests _preparationRequests;
    std::mutex _storeMutex;
    // The spans whose first preparation pass ran to its end (preparing thread only); they go
    // with this object, so a new data manager prepares again.
    std::set<int64_t> _firstInBarSpans;
    // The shared fetches of stored groups and the back-offs of failed re-fetches, across the
    // reading threads.
    StoredGroupRefetches _refetches;
    // The console output of the first passes: ended by a stop from any thread.
    ConsoleProgress _progress;
    // Set when the preparation forces a reconnect that a close follows (forceOwnReconnect), so
    // that this close does not end a back-test; every close takes it back.
    std::atomic<bool> _ownReconnect{false};
    // Guards the timed-notice registration and the notice state; recursive because the
    // re-registration holds it while it registers again.
    std::recursive_mutex _timingLock;
    std::vector<std::string> _regTimingSymbols;
    std::atomic<int64_t> _notifyTimeSec{0};  // read without the lock by onNewBar
    bool _timingNotified = false;
    std::string _notifiedTradeDate;
    algo::BarInterval _ntfBarInterval;
};

template <typename Operation>
int SignalProxy::withStore(Operation operation) {
    const std::shared_ptr<KBarProxy> store = getKBarStore();
    if (!store) return 1;  // not initialised
    std::lock_guard<std::mutex> lock(_storeMutex);
    return operation(*store);
}

}  // namespace ryn
