#pragma once
// The strategy engine: one object per run that owns the strategy-server connection, the queue of
// incoming events and the table of their handlers, and the run state the handlers share.
//
// Every producer (the I/O thread with server events and new bars, the timer thread, exit
// requests from any thread) only appends to the queue; the interpreter's thread takes the events
// off one by one in waitForShutdown and runs the handler of each id. Handlers and the virtual
// callbacks therefore run one at a time on that thread and touch the engine's state without
// further locking. The callbacks are pure or empty here: a concrete engine (the Python bridge,
// or a C++ strategy) overrides them.
//
// The engine is always owned by a std::shared_ptr; it hands the data services a weak reference
// of itself through StrategyEngineLink.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "event/Event.h"
#include "event/EventTimer.h"
#include "event/ProcessEvent.h"
#include "event/RemoteEventClient.h"
#include "records/RynBackTestResult.h"
#include "records/RynBar.h"
#include "records/RynOrderUpdate.h"
#include "records/algo/Account.h"
#include "records/algo/AnalyzerTimer.h"
#include "records/algo/ExternalStrategyExit.h"
#include "records/algo/KBar.h"
#include "records/algo/MarketDynamicInfo.h"
#include "records/algo/OverallPosition.h"
#include "records/algo/Quote.h"
#include "records/algo/StrategyDynamicParam.h"
#include "records/algo/StrategyDynamicRun.h"
#include "records/algo/StrategyInfo.h"
#include "records/algo/StrategyDataSetRsp.h"
#include "records/algo/StrategyInitInfo.h"
#include "strategy/data/StrategyEngineLink.h"
#include "strategy/engine/AlgoOrder.h"
#include "strategy/engine/QueueWatchdog.h"
#include "strategy/engine/TimeVolume.h"
#include "util/TC_SyncQueue.h"

namespace ryn {

class StrategyProxy : public EventTimer,
                      public ProcessEvent<StrategyProxy>,
                      public std::enable_shared_from_this<StrategyProxy>,
                      public StrategyEngineLink {
public:
    // Events the engine makes or sends itself.
    static constexpr int32_t EXIT_EVENT_ID = 1502;
    static constexpr int32_t CUSTOM_MESSAGE_EVENT_ID = 1007;
    static constexpr int32_t HEARTBEAT_EVENT_ID = 1003;
    static constexpr int32_t LOCAL_TIMER_EVENT_ID = 1515;
    static constexpr int32_t QUOTE_GROUP_TIMER_EVENT_ID = 1517;

    // Custom message types: final failure, failed attempt or warning, success or own text.
    static constexpr int32_t CUSTOM_MESSAGE_FAILURE = 1;
    static constexpr int32_t CUSTOM_MESSAGE_WARNING = 2;
    static constexpr int32_t CUSTOM_MESSAGE_NOTICE = 4;
    // A longer custom message text is cut to its first CUSTOM_MESSAGE_KEPT_BYTES bytes and "...".
    static constexpr size_t CUSTOM_MESSAGE_MAX_BYTES = 1000;
    static constexpr size_t CUSTOM_MESSAGE_KEPT_BYTES = 999;

    // Nothing happens at construction: no thread, no socket.
    StrategyProxy();
    // Stops whatever the engine still runs (without telling the strategy): no engine is
    // destroyed while one of its threads runs.
    ~StrategyProxy() override;

    StrategyProxy(const StrategyProxy&) = delete;
    StrategyProxy& operator=(const StrategyProxy&) = delete;

    // --- Virtual operations (the strategy's side of the engine) ---

    // Queues local timer (1515) and group timer (1517) events; other ids are ignored.
    void onTimerEvent(const EventPtr& event) override;
    // The strategy's own check, before the login; non-zero stops the start-up with that code.
    virtual int32_t onInit() = 0;
    // The strategy's initialisation during the data preparation.
    virtual void onInitialize();
    // Told when the engine terminates with code 0.
    virtual void onTerminate() = 0;
    virtual void onProcessQuote(const algo::Quote& quote) = 0;
    virtual void onProcessFirstQuote(const algo::Quote& quote) = 0;
    virtual void onProcessKBar(const algo::KBar& bar) = 0;
    // An empty analyzer name means every analyzer in group mode.
    virtual void onProcessQuoteGroupEnd(int64_t groupTimeMs, const std::string& analyzerName) = 0;
    virtual int32_t onProcessLocalTimerEvent(const algo::AnalyzerTimer& timer) = 0;
    virtual int32_t onProcessStrategyInfo(const algo::StrategyInfo& info);
    virtual int32_t onProcessStrategyInitInfo(const algo::StrategyInitInfo& initInfo);
    virtual int32_t onProcessStrategyDynamicParam(const algo::StrategyDynamicParam& param);
    virtual int32_t onProcessStrategyDynamicRun(const algo::StrategyDynamicRun& run);
    virtual int32_t onProcessAccount(const algo::Account& account);
    virtual int32_t onProcessOverallPosition(const algo::OverallPosition& position);
    virtual int32_t onOrderUpdate(const RynOrderUpdate& update) = 0;
    virtual int32_t onProcessMarketDynamic(const algo::MarketDynamicInfo& info);
    // Logs "onStrategyExit".
    virtual void onStrategyExit(const algo::ExternalStrategyExit& exitInfo);
    virtual int32_t onProcessBackTestResult();
    virtual void onBeforeMarketOpen(int32_t tradeDate) = 0;

    // --- Start-up (interpreter's thread) ---

    // The entry with the configuration's JSON text and its directory; an empty text raises
    // "config is empty!". 0 once the engine is ready for its loop, else the code of the first
    // step that failed. A start-up that fails or raises terminates what it started; one that
    // fails before starting anything (an empty or unreadable configuration) leaves the engine
    // as it was.
    int32_t initByConfig(const std::string& directory, const std::string& configJson);
    // The entry with a configuration file: 60001 when no regular file is at the path.
    int32_t init(const std::string& configFile);
    // The start-up after the configuration is parsed: environment, the strategy's own check,
    // login, node choice, the strategy-server client, the start-up requests, the heartbeat, the
    // data preparation and the event registration.
    int32_t initInternal();
    // Connects the data services and gets the market data ready, running the strategy's
    // onInitialize on the way: 0 or the first failing step's code.
    int32_t prepareData();

    // --- Dispatch loop ---

    // Runs the loop on the calling thread until the engine is terminated; returns 0. A
    // std::exception out of a handler is printed ("exception:"), logged and ends the run as
    // failed (exitWithError with ENO_FAIL and the exception's text); any other exception leaves
    // this call.
    int32_t waitForShutdown();

    // The strategy-server client's event callback (I/O thread): queues the event.
    void onNetEvent(const EventPtr& event);
    // The client's connection-state callback (I/O thread).
    void onConnect(bool connected);

    // --- Exit and termination ---

    // Ends the run with `code`: at once when `immediately`, otherwise through the exit event
    // (1502) on the queue, so that the strategy is told on the interpreter's thread; the waits
    // of the data services end at once (see runRequestedExit). Any thread.
    void exitStrategy(int32_t code, bool immediately) override;
    // Ends the run as failed with `code` and `message`: through the exit event like any other
    // exit (the strategy is told both, the code is shown), but ahead of the events still queued,
    // so that nothing more reaches the strategy after the failure. Any thread.
    void exitWithError(int32_t code, const std::string& message);
    // Handler of 1502: tells the strategy, shows a non-zero code, terminates.
    void processExit(const EventPtr& event);
    // Stops everything the engine started; the first call does the work. Code 0 tells the
    // strategy (onTerminate). Never called on a thread that termination joins.
    void terminate(int32_t code);
    bool isTerminated() const { return _terminated.load(); }
    // Gives the process's heartbeat thread this engine and starts it (start-up, once the
    // strategy server has answered).
    void startHeartbeat();
    bool isInited() const { return _inited.load(); }
    // True once a start-up began to start the engine's services (the logger, the connections)
    // or the strategy-server connection was made: from then on only termination stops them,
    // and the engine cannot be started again.
    bool hasStartedServices() const { return _running.load(); }

    // --- Strategy-server connection ---

    // Creates the "StrategyClient" connection (no heartbeat thread of its own) with the engine's
    // three callbacks, and shows the address on standard output.
    void initStrategyNet(const std::string& user, const std::string& host, int32_t port);
    // Connection closed / failed (I/O thread): a back-test ends, a live run waits for the
    // client's reconnect.
    void onClose();
    void onNetError(int32_t code, const std::string& message);
    bool isStrategyClientConnected() const;

    // Announces the engine to the strategy server (event 1002): process id, "system ready", the
    // "force_before_market_open" flag and the first local IPv4 address that is neither
    // "127.0.0.1" nor "0.0.0.0" (empty when there is none).
    void sendExternalReady();
    // Where the local addresses come from (the platform's interface list; tests inject theirs).
    using LocalAddressLookup = std::function<std::vector<std::string>()>;
    void setLocalAddressLookup(LocalAddressLookup lookup) { _localAddressLookup = std::move(lookup); }
    // The address sendExternalReady announces.
    std::string announcedLocalAddress() const;

    // --- Start-up requests (synchronous, 10 s each) ---

    // The strategy information of the start-up: the back-test start (back-test), the initial
    // information, the back-test parameters (back-test); the first non-zero code.
    int32_t initStrategyInfo();
    // 2034 -> 2035: stores the granted back-test parameters and the trade date of their start.
    int32_t startBackTestInfoSync();
    // 664 -> 665: the trade date (live) and the start-up record; 300 when handling it throws.
    int32_t getStrategyInitInfoSync();
    // 2026 -> 2027: stores the back-test parameters and moves the clock to their start.
    int32_t getBackTestInfoSync();
    // 650 -> 651: sends the strategy's static configuration.
    int32_t modifyStrategyStaticConfSync();
    // 1015, no reply: the configured back-test parameters; shows the "BackTest Info:" block.
    // Raises StrategyException, sending nothing, when the end date is before the start date.
    void modifyBackTestParam();
    // The start-up record: stored, then handed to onProcessStrategyInitInfo.
    int32_t processStrategyInitInfo(const EventPtr& event);

    // --- Event registration and the back-test start ---

    // Subscribes the engine's events at the strategy server, fills the handler table, sets up
    // the analyzer timers (live) or starts the back-test, and sends the ready event. 0, or the
    // code of a back-test start request that failed (nothing further is done then).
    int32_t prepareEvent();
    // Subscribes the id with the key and, when asked, the resource name (the instance id in a
    // back-test).
    void subscribe(int32_t eventId, const std::string& key, bool withResName);
    // Back-test: registers the result (2003) and start-reply (2005) handlers and sends the start
    // request 2004, waiting up to 10 s for its reply (checked by the 2005 handler in the loop).
    // 0, or the request's code (9998, 9999) when it failed.
    int32_t initBackTest();
    // A refusing reply (non-zero code) ends the run as failed with that code.
    void processBackTestStartRsp(const EventPtr& event);
    void processBackTestResult(const EventPtr& event);
    // The "[BackTest Result]" block of a result.
    static std::string backTestResultText(const RynBackTestResult& result);

    // --- Market-data handlers ---

    void processQuote(const EventPtr& event);
    void processFirstQuote(const EventPtr& event);
    void processKBar(const EventPtr& event);
    void processQuoteGroupEnd(const EventPtr& event);
    void processQuoteGroupTimer(const EventPtr& event);
    void processLocalTimerEvent(const EventPtr& event);
    // Handler of 1509: the trade date (and in a back-test the clock) follows every such event;
    // before the open the focus sets are emptied and, on a match date, the strategy is told
    // (onBeforeMarketOpen) before the end of its focus list is announced.
    void processMarketDynmaic(const EventPtr& event);
    // The bar-host client's bar callback (I/O thread): stores the bar, moves the clock and
    // queues bars of the match interval (1516).
    void onNewBar(const algo::KBar& bar);
    // The bar a quote carries.
    static algo::KBar quoteToKBar(const algo::Quote& quote);
    // A newly registered analyzer: timer period 60000 ms, group mode off.
    int32_t regAnalyzer(const std::string& analyzerName);

    // --- Account, position, order and strategy-state handlers ---

    void processAccount(const EventPtr& event);
    void processOverallPosition(const EventPtr& event);
    void processStrategyDynamicParam(const EventPtr& event);
    void processStrategyDynamicRun(const EventPtr& event);
    void processStrategyDynamicRunEx(const EventPtr& event);
    void processStrategyInfo(const EventPtr& event);
    void processOrderStatusUpdate(const EventPtr& event);

    // --- Position targets and cancels ---

    // Targets of a symbol that an analyzer focuses on or the account holds; the instruction id
    // ("...EOI") is returned. Raises "symbol not focus and position: '<symbol>'" otherwise, and
    // refuses a quantity, percent or price that is not finite and an engine that has ended.
    std::string targetPosition(const std::string& symbol, double qty, double price, int32_t side, int32_t tif,
                               const std::string& remark, const std::string& strategyName, int32_t orderFlag);
    std::string targetPercent(const std::string& symbol, double percent, double price, int32_t side, int32_t tif,
                              const std::string& remark, const std::string& strategyName);
    void cancelOrder(const std::string& symbol, int32_t side, const std::string& remark,
                     const std::string& strategyName);

    // --- Algorithmic (VWAP) orders (interpreter's thread) ---

    // Only the algorithm "vwap" is accepted ("The algr only support vwap algorithm!"). With the
    // orders on, the target is reached in slices (setAlgoOrder); off, it is sent at once as an
    // immediate-or-cancel position target. The first text is not used.
    void targetPositionAlgo(const std::string& unused, const std::string& algorithm, const std::string& symbol,
                            double qty, int32_t side);
    // Replaces the symbol's algorithmic order with a fresh one; the symbol must be focused or held.
    void setAlgoOrder(int64_t beginTimeMs, const std::string& symbol, double targetQty, int32_t side);
    // Fixes the run's algorithmic-order parameters in the configuration (see checkedAlgoParam;
    // a refusal stores nothing) and, when they are on, requires avg_count days of the slot bars.
    // Called once after the strategy's initialisation; the first text is not used.
    void setAlgoParam(const std::string& unused, bool on, int32_t timeSpan, int32_t avgCount,
                      const std::string& endTime);
    // Adds the trade date's slots to the volume profiles of the focused and held symbols, from
    // the previous trade days in the local bar cache.
    void calcAlgoData(int32_t tradeDate);
    // The slicing step at a bar of the symbol: moves its position by the next slot's share of
    // what is left to reach the order's target.
    void checkAlgoOrder(const algo::KBar& bar);
    const std::map<std::string, AlgoOrder>& algoOrders() const { return _algoOrders; }
    const VolumeProfiles& volumeProfiles() const { return _symbols2TimeVolume; }

    // --- Focus symbols, symbol pool and group mode ---

    // Announces an analyzer's focus symbols (1008); more than the user's maxFocusCount raises.
    void setFocusSymbol(const std::string& analyzerName, const std::set<std::string>& symbols);
    // Announces the end of a trade date's focus changes (1009).
    void setFocusSymbolEnd();
    // 685 -> 686: resolves the symbol pool; 0 or the request's code.
    int32_t setStrategyData(const std::set<std::string>& symbolSets, const std::set<std::string>& symbols,
                            algo::StrategyDataSetRsp& reply) override;
    // Group settings of an analyzer; a timeout above two thirds of the match interval raises.
    // Under tick matching nothing is stored.
    void setGroupMode(const std::string& analyzerName, uint32_t timeoutMs, bool groupMode, bool groupOnly);
    void setTimerCycle(const std::string& analyzerName, int32_t periodMs);
    void setGroupEndTime(const std::string& analyzerName, int64_t timeMs);
    // Starts a bar group per bar time, arms the group-mode analyzers' timers and queues a group
    // event for every analyzer whose group is complete (bar-host I/O thread).
    void checkBarGroupEnd(const algo::KBar& bar);
    bool isBarGroupComplete(const std::string& analyzerName) const;
    bool isGroupFinished(const std::string& analyzerName, int64_t timeMs) const;
    // The analyzer's group settings have groupMode set (it takes part in group ends that name
    // no analyzer); an analyzer without settings does not.
    bool isInGroupMode(const std::string& analyzerName) const;
    bool isGroupModeOnly() const { return _isGroupModeOnly.load(); }
    bool isSingleModeOnly() const { return _isSingleModeOnly.load(); }

    // --- Bar subscriptions and history ---

    // A new live trade date: subscribes at the bar host the new bars of every focused or held
    // symbol for every required interval and the match interval, and, for matching of 5 minutes
    // and longer, registers the timed daily notice at the closing second. Nothing in a back-test.
    void subscribeBarUpdate(int32_t tradeDate);
    using HistoryBarsConsumer = std::function<void(const std::vector<algo::KBar>&)>;
    // The last `count` bars of a required span up to the run clock's now, oldest first, from the
    // local cache only, price-adjusted by the mode (0 none) and, unless skipFill, aligned to the
    // symbol's bar slots with empty slots filled. A span not required raises, and so does a
    // day of the cache that cannot be read ("getBarsHistory fail: " and its code).
    std::vector<RynBar> getBarsHistory(const std::string& symbol, int32_t timeSpan, int32_t count, int32_t priceMode,
                                       int32_t skipFill);
    // The same bars handed to the consumer (not called when none were read); returns 0, or the
    // code of a day of the cache that cannot be read (the consumer then not called).
    int32_t getBarsHistory(const std::string& symbol, int32_t timeSpan, int32_t count,
                           const HistoryBarsConsumer& consumer, int32_t priceMode, int32_t skipFill);

    // --- Send path ---

    // Sets userId (the configured user) and tag (the strategy id), then sendServerEvent with the
    // resource name.
    void sendStrategyEvent(const EventPtr& event);
    // Sets userId and, when asked, resName; queues the event on the strategy-server client.
    // Raises "the strategy has ended..." once the engine is terminated.
    void sendServerEvent(const EventPtr& event, bool withResName);
    // Sends a custom message (1007) of the type; a text over 1000 bytes is cut (see
    // customMessageText). Safe on the data services' threads; never throws for a connection
    // that is gone.
    void sendCustomMsg(const std::string& text, int32_t type) override;
    // The text a custom message carries.
    static std::string customMessageText(const std::string& text);

    // --- Clock and session queries ---

    // The run kind of the configuration (the instance id ends in "BI").
    static bool isBackTest();
    // The "on" flag of the configured algorithmic-order parameters.
    static bool isAlgoOn();
    int32_t getTradeDate() const override { return _tradeDate.load(); }
    // The symbol's market is in a trading session of a trading day at the run clock's now.
    bool isTradingNow(const std::string& symbol) const;
    // Whole seconds from the run clock's now to the close of the symbol's current trade day.
    int64_t getSeconds2NextCloseTime(const std::string& symbol) const;
    // Whole seconds from the run clock's now to the next session start of the symbol's market.
    int64_t getSeconds2NextStartTime(const std::string& symbol) const;
    // The local time of day of the stamp lies in a configured match time range (or none is
    // configured).
    static bool isMatchTime(int64_t timeMs);

protected:
    // Ends every thread that calls into this engine (I/O callbacks, heartbeat, timers) without
    // telling the strategy. Each class derived from the engine calls it first in its destructor:
    // by the time the engine's own destructor runs, the derived part is gone, and a callback on
    // another thread would reach it through the object's virtual table.
    void stopCallersBeforeDestruction();
    // The queue's length (the watchdog reads it after each dispatch).
    uint64_t queueSize() const { return _eventQueue.size(); }
    void setTradeDate(int32_t tradeDate) { _tradeDate.store(tradeDate); }

private:
    static constexpr int32_t START_UP_REQUEST_TIMEOUT_MS = 10000;
    // Runs a start-up; when it fails or raises after starting services, terminates before
    // returning or raising.
    int32_t startOrStop(const std::function<int32_t()>& startUp);
    // Configuration set-up, logging, the ex-rights store and the run clock's mode.
    static void setUpRunEnvironment();
    // Login, node and address choice, endpoints, the strategy-server client: 0 or the login's code.
    int32_t loginAndConnect();
    // Registers the engine with the data manager and connects the data-host client (with the
    // base data) and the bar-host client: 0, -1 when the data-host client cannot start, or the
    // base data's code.
    int32_t connectDataServices();
    // A synchronous request on the strategy-server client; 9998 when there is none.
    int32_t sendRequestSync(const EventPtr& request, int32_t responseId, EventPtr& response);
    // Shows a start-up failure in red on a terminal, followed by an empty line.
    static void showInitFailure(const std::string& text);
    void storeStrategyInitInfo(const algo::StrategyInitInfo& initInfo);

    struct GroupMode {
        std::string analyzerName;
        uint32_t timeoutMs = 0;
        bool groupMode = false;
        bool groupOnly = false;
    };
    // Logs and throws "symbol not focus and position: '<symbol>'" unless an analyzer focuses on
    // the symbol or the account holds it.
    static void requireFocusedOrHeld(const std::string& symbol);
    // Throws unless the order value (`what`: qty, percent, price) is a finite number: NaN and
    // infinities would reach the server as "nan" and "inf".
    static void requireFinite(const char* what, double value);
    // Throws "the strategy has ended..." once the engine is terminated: its connection is gone.
    void requireNotEnded() const;
    // The number of registered analyzers (their group settings), read under the group lock.
    size_t analyzerCount() const;
    // Sends the next slice of the order if its position is not at the target yet.
    void sendAlgoSlice(AlgoOrder& order, const VolumeProfile& profile);
    void logVolumeProfiles() const;

    // The group-mode analyzers, copied under the group lock (the bar thread reads them).
    std::vector<GroupMode> groupModeAnalyzers() const;
    void setUpAnalyzerTimers();
    // The day's start before its open: match dates (live), focus sets, the strategy's choice.
    // When an exit was requested while the day's data was made ready, the exit runs instead.
    void beginTradeDate();
    // Keeps the first exit requested (an error exit, which goes ahead of the queue, replaces it)
    // and ends the data services' waits and retries, which an exit request must not wait for.
    void noteExitRequest(const EventPtr& event, bool first);
    // Runs the exit handler with the requested exit now, inside the handler that waited for the
    // data services: a day whose data could not be made ready does not begin, and the queued
    // copy of the exit is never reached (the engine is terminated). False when no exit was
    // requested or the engine has already ended.
    bool runRequestedExit();
    // Makes the new date's data ready: a back-test waits for the preparation thread to reach it,
    // a live run prepares it now. The result is not examined: a preparation that died has asked
    // for the run's exit itself.
    void processChangeTradeDate(int32_t tradeDate);

    // Steps 2 to 6 of one loop pass: false when the queue woke up empty (the engine ends).
    bool dispatchNextEvent(bool watchQueue);
    void dispatch(const EventPtr& event);
    void warnWhenQueueIsLong();
    // Stops the client, the timer, the heartbeat, the data services, the logger and the time
    // provider, in this order.
    void stopServices();
    // Stops the data manager's data-host client, then its bar-host side (the preparation thread).
    static void stopDataServices();
    std::shared_ptr<RemoteEventClient> strategyClient() const { return _strategyClient; }

    sdkzif::TC_SyncQueue<EventPtr> _eventQueue;
    std::atomic<bool> _terminated{false};
    std::atomic<bool> _inited{false};
    // The exit the loop will reach first; empty until an exit is requested.
    std::mutex _exitRequestMutex;
    EventPtr _requestedExit;
    // Set by initStrategyNet before any other thread reads it, kept until destruction.
    std::shared_ptr<RemoteEventClient> _strategyClient;
    std::atomic<int32_t> _tradeDate{0};
    // Set on the first close; from then on every connect re-sends the ready event.
    std::atomic<bool> _reconnected{false};
    // True once start-up or the strategy-server connection began: a release of the engine then
    // terminates what they started. An engine that never ran stops nothing shared.
    std::atomic<bool> _running{false};
    // True once the heartbeat thread was given this engine (so release stops it).
    std::atomic<bool> _heartbeatStarted{false};
    QueueWatchdog _watchdog;  // interpreter's thread only
    LocalAddressLookup _localAddressLookup;

    // Analyzer settings: written on the interpreter's thread (registration, Python calls).
    std::map<std::string, uint32_t> _analyzerTimerCycles;
    // Group lock: the group modes and the finished group times, shared with the bar thread.
    mutable std::mutex _groupMutex;
    std::map<std::string, GroupMode> _groupModes;
    std::map<std::string, int64_t> _groupEndTimes;
    std::atomic<bool> _isGroupModeOnly{false};
    std::atomic<bool> _isSingleModeOnly{false};
    // The bar group being collected: the bar thread only.
    int64_t _lastCheckTimeStop = 0;
    std::set<std::string> _barGroupSymbols;
    // The current trade date is not a match date (interpreter's thread).
    bool _isNotMatchDate = false;
    // Algorithmic orders by symbol and the volume profiles they are sliced by (interpreter's
    // thread). Neither is emptied: an order lasts until replaced, and slots of past trade dates
    // lie in the past, where no slice looks.
    std::map<std::string, AlgoOrder> _algoOrders;
    VolumeProfiles _symbols2TimeVolume;
};

using StrategyProxyPtr = std::shared_ptr<StrategyProxy>;

}  // namespace ryn
