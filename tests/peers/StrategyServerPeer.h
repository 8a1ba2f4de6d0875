#pragma once
// A stand-in strategy server on loopback, scripted per run mode on the shared fixture.
//
// Both modes answer the start-up requests: the initial information 664 -> 665 (the strategy's
// static configuration with its instruments and, unless switched off, one required bar
// interval; analyzer parameters "{}" for the analyzer; one account per market), the static
// configuration 650 -> 651 and the symbol pool 685 -> 686 (the request's sets and symbols, the
// markets of the symbols).
//
// Back-test: 2034 -> 2035 and 2026 -> 2027 (the parameters of the scenario's trading days),
// 2004 -> 2005, and 1015 is recorded. Once the ready event 1002 arrives (and, when the scenario
// says so, the client's first heartbeat 1003) it replays the days:
// per day the market dynamic 1509 (before open), then per group time one quote 1504 per symbol
// and the group end 1514; the next group goes out only when the client has acknowledged the
// last one with 2055 (lock-step). After the last day it sends the result 2003 and the exit 1502.
// Position targets 1004 / 1014 are answered with an order update 1510 (filled), the position
// 1506, the account 1505 and a dynamic run 1518 (which, when the scenario says so, holds the
// filled quantity as the symbol's long position); cancels 1013 with a canceled 1510.
//
// Live: the same answers but no back-test requests; after 1002 it sends the market dynamic 1509
// of the first day; quotes are pushed on command.
//
// Every received event is recorded (events()) for order assertions. Knobs: the result code of
// any reply id, and reply ids that are never answered.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "peers/EventPeer.h"
#include "records/algo/Quote.h"

namespace kolvex3test {

class StrategyServerPeer {
public:
    enum class Mode { BACK_TEST, LIVE };

    struct Scenario {
        Mode mode = Mode::BACK_TEST;
        std::string strategyId;
        std::string analyzerName = "main";
        std::vector<int32_t> days;          // trading days of the replay, ascending
        std::vector<std::string> symbols;   // symbols quoted in every group
        int32_t groupsPerDay = 4;           // group times per day, one minute apart from 09:31
        int64_t quoteSpanSeconds = 60;      // timeSpan of the quotes (0: ticks)
        bool barsRequired = true;           // the static configuration requires minute bars
        bool reportsPositions = false;      // a filled target's run update carries its position
        std::string analyzerJson = "{}";    // the analyzer's parameters in the initial information
        bool replayAfterHeartbeat = false;  // back-test: the replay waits for the client's first heartbeat

        // `days` trading days of the "CS" market from 2019-01-02 and the first `symbols` stocks of
        // the fixture.
        static Scenario backTest(const std::string& strategyId, size_t days, size_t symbols);
        static Scenario live(const std::string& strategyId, size_t symbols);
    };

    explicit StrategyServerPeer(Scenario scenario);

    uint16_t port() const { return _events.port(); }
    EventPeer& events() { return _events; }
    const Scenario& scenario() const { return _scenario; }

    // --- Knobs (set before the client connects) ---
    void setResultCode(int32_t replyId, int32_t code);
    void setSilent(int32_t requestId);

    // --- Replay ---
    int64_t quoteCount() const;  // quotes a full back-test replay sends
    bool waitForReplayEnd(std::chrono::milliseconds timeout) const;
    // Live: pushes one quote (1504) to every client.
    void pushQuote(const algo::Quote& quote);
    // The quote event (1504) carrying `quote`.
    static ryn::EventPtr quoteEvent(const algo::Quote& quote);
    // Live: pushes to every client a filled order update (1510) of the scenario's strategy.
    void pushFilledOrder(const std::string& symbol, double quantity);

    // The time of a group: minute `group` + 1 after 09:30 of the day, local time.
    static int64_t groupTime(int32_t day, int32_t group);

private:
    void installScripts();
    void reply(int32_t requestId, int32_t replyId, EventPeer::ResponseFiller filler);
    void onEvent(EventPeer::ClientId client, const ryn::EventPtr& event);
    void startReplay(EventPeer::ClientId client);
    void sendNextGroup(EventPeer::ClientId client);
    void sendDayStart(EventPeer::ClientId client, int32_t day);
    void sendResultAndExit(EventPeer::ClientId client);
    void answerInstruction(EventPeer::ClientId client, const ryn::EventPtr& event);
    ryn::EventPtr orderUpdateEvent(const std::string& symbol, double quantity, bool canceled) const;

    const Scenario _scenario;
    mutable std::mutex _mutex;
    std::map<int32_t, int32_t> _resultCodes;
    std::set<int32_t> _silent;
    // Replay position, peer thread only.
    size_t _dayIndex = 0;
    int32_t _groupIndex = 0;
    bool _replaying = false;
    bool _heartbeatArrived = false;
    bool _readyWaitsForHeartbeat = false;
    EventPeer::ClientId _readyClient{};
    std::atomic<bool> _replayEnded{false};
    mutable std::condition_variable _ended;
    // Declared last, so destroyed first: its thread runs onEvent, which uses the members above.
    EventPeer _events;
};

}  // namespace kolvex3test
