#pragma once
// A stand-in bar host on loopback. It answers bar-set requests (3203) with the bar list 3204
// (bin type 3: one LZ4 blob of the encoded bar group per requested symbol, its symbol in
// binBufKey; for ticks, bar type 4, one LZ4 block of quote lines), built from bars it generates
// for the shared fixture (see bars()); it counts the requests, records the timed-notice
// registrations (3206) and pushes live bars (3202) and timed notices (3207) on command.
//
// The bars are laid on the fixture's calendar through the process's calendar and reference
// data, so the fixture's stores must be loaded (FixtureData::loadStores) before it answers.
//
// Knobs: a result code for every reply (8 not ready, 5, any other) or for the next few only,
// a result code for the requests of one trade date, blob and key lists of different lengths, one
// unsound group, one symbol's group left out (of every reply or of the next few), groups as a
// newer writer makes them, a delay before each reply, silence (requests are recorded, never
// answered), and a close of the connection instead of a
// reply.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/EventPeer.h"
#include "records/algo/KBar.h"
#include "records/algo/KBarList.h"
#include "records/algo/KBarSetReq.h"
#include "records/algo/KBarTimingNotify.h"
#include "records/algo/KBarTimingNotifyReq.h"

namespace kolvex3test {

class BarHostPeer {
public:
    // How the reply spoils the group of one symbol.
    enum class BadGroup { none, notCompressed, notDecoding, outOfOrder, duplicated };

    BarHostPeer();

    uint16_t port() const { return _events.port(); }
    EventPeer& events() { return _events; }

    // --- The bars it serves ---
    // The generated bars of a symbol, trade date and bar type / interval, oldest first: one per
    // bar stop of the day in the symbol's market; none on a day the symbol does not trade
    // (no trading day, not listed, suspended). Prices depend on symbol, date and stop only.
    static std::vector<algo::KBar> bars(const std::string& symbol, int32_t tradeDate, int32_t barType,
                                        int32_t interval);
    // The 3204 payload for a request, as the peer sends it when no knob is set.
    static algo::KBarList barList(const algo::KBarSetReq& request);
    // The tick text of a symbol and trade date (quote lines), before compression.
    static std::string tickText(const std::string& symbol, int32_t tradeDate);

    // --- Knobs ---
    // Every later reply carries this result code (0: the normal reply). A reply with a code
    // other than 0 carries an empty list.
    void setResultCode(int32_t code);
    // The next replies carry these codes, one each, before the standing code applies again.
    void queueResultCodes(const std::vector<int32_t>& codes);
    // Replies carry one key fewer than blobs.
    void setMismatchedLists(bool mismatched);
    // Replies spoil the symbol's group this way (its last two bars swapped, or its last bar
    // twice, for the order faults); BadGroup::none serves it soundly again.
    void setBadGroup(const std::string& symbol, BadGroup bad);
    // The symbol's group of the request spoiled that way (the sound blob for BadGroup::none).
    static std::string badGroupBlob(const algo::KBarSetReq& request, const std::string& symbol, BadGroup bad);
    // Replies carry no group for the symbol, as for one without bars that day (empty: every
    // symbol asked for has its group): every later reply, or only the next `replies` that asked
    // for it.
    void setLeftOut(const std::string& symbol, int32_t replies = -1);
    // Replies to requests of the trade date carry this result code (0: served), whatever the
    // standing or queued codes say.
    void setDayResultCode(int32_t tradeDate, int32_t code);
    // Replies carry every bar group as a newer writer makes it: each bar with one more field (an
    // int at tag 18) and the group with one more field (an int at tag 3). False: as the records
    // are written here.
    void setNewerWriterFields(bool newer);
    // Every later reply goes out this long after its request (0: at once).
    void setReplyDelay(std::chrono::milliseconds delay);
    // Requests are recorded but never answered.
    void setSilent(bool silent);
    // Each request is recorded and answered by closing its connection.
    void setClosing(bool closing);

    // --- What it has seen ---
    int32_t barSetRequestCount() const;
    std::vector<algo::KBarSetReq> barSetRequests() const;
    std::vector<algo::KBarTimingNotifyReq> timingRegistrations() const;
    // The live-bar subscriptions (event 2 for 3202) received, as "key on|off" texts.
    std::vector<std::string> barSubscriptions() const;

    // --- Pushing (to every connected client) ---
    void pushBar(const algo::KBar& bar);
    void pushTimingNotice(const algo::KBarTimingNotify& notice);

private:
    void fillReply(const ryn::EventPtr& request, const ryn::EventPtr& response);
    int32_t nextResultCode();
    // The symbol the reply to the request leaves out (empty: none), counting the reply; called
    // with the lock held.
    std::string takeLeftOut(const algo::KBarSetReq& request);
    void installScript();
    // The script of bar-set requests: the reply, or instead of it `other` when `active`.
    void replaceReply(bool active, EventPeer::Script other);

    mutable std::mutex _mutex;
    int32_t _resultCode = 0;
    std::deque<int32_t> _queuedCodes;
    bool _mismatched = false;
    std::string _badSymbol;
    BadGroup _badGroup = BadGroup::none;
    std::string _leftOutSymbol;
    int32_t _leftOutReplies = -1;  // -1: every reply
    std::map<int32_t, int32_t> _dayCodes;
    bool _newerWriterFields = false;
    std::chrono::milliseconds _replyDelay{0};  // read by installScript on the caller's thread
    std::vector<algo::KBarSetReq> _requests;
    // Declared last, so destroyed first: its thread runs the replies, which use the members above.
    EventPeer _events;
};

}  // namespace kolvex3test
