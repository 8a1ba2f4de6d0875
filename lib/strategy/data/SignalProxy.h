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
// thread that terminates the engine.
#include <atomic>
#include <cstdint>
#include <functional>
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
#include "strategy/data/BarClientOwner.h"
#include "strategy/store/KBarProxy.h"

namespace ryn {

// The key of a live-bar subscription and of the K-bar store's caches: symbol, "_", bar span in
// seconds (interval * 60 for minutes, 0 for ticks, interval * 86400 for every other bar type).
std::string getKBarKey(const std::string& symbol, int32_t barType, int32_t interval);

class SignalProxy : public ProcessEvent<SignalProxy> {
public:
    using BarCallback = std::function<void(const algo::KBar&)>;

    static constexpr int32_t KBAR_UPDATE_EVENT_ID = 3202;
    static constexpr int32_t KBAR_SET_REQ_EVENT_ID = 3203;
    static constexpr int32_t KBAR_SET_RSP_EVENT_ID = 3204;
    static constexpr int32_t KBAR_TIMING_NOTIFY_REQ_EVENT_ID = 3206;
    static constexpr int32_t KBAR_TIMING_NOTIFY_RSP_EVENT_ID = 3207;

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

    // Sets the stop flag; stops and releases the client the first time it finds one.
    void stop();
    bool isStopped() const { return _stopFlag.load(); }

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
    // Whether this batch is the first of its span on the day a live run started in trading
    // hours (and notes it); called with the fetch mutex held.
    bool takeStartInTradingBatch(int32_t tradeDate, const std::string& key, const StrategyEngineLink& engine);
    BarCallback barCallback() const;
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
    std::atomic<int32_t> _firstTradeDate{0};
    std::unordered_set<std::string> _subscribedSymbols;  // interpreter's thread only
    std::atomic<bool> _stopFlag{false};
    // Guards the timed-notice registration and the notice state; recursive because the
    // re-registration holds it while it registers again.
    std::recursive_mutex _timingLock;
    std::vector<std::string> _regTimingSymbols;
    std::atomic<int64_t> _notifyTimeSec{0};  // read without the lock by onNewBar
    bool _timingNotified = false;
    std::string _notifiedTradeDate;
    algo::BarInterval _ntfBarInterval;
};

}  // namespace ryn
