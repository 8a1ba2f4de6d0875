/*
 * Stands in for the bar host on an event peer: answers each 3203 bar-set request with a 3204 reply
 * built from synthetic bars, which come from reference data and market sessions, and never answers
 * 3206 timing registrations. Setters under `_mutex` choose a fault for later replies: fixed,
 * queued or per-day result codes, a corrupted or left-out symbol, a key list shorter than the blob
 * list, newer-writer fields, a delay, silence or closing. `fillReply` copies those settings under
 * the lock and builds the reply outside it. Readers such as `barSetRequests` work from the events
 * the peer received.
 */
#include "peers/BarHostPeer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "common/DateUtil.h"
#include "event/EventFactory.h"
#include "records/algo/RefData.h"
#include "records/ryn/EVRsp.h"
#include "records/ryn/EVSubscribe.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/RefDataManager.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/store/KBarKey.h"
#include "support/KBarBlobs.h"
#include "support/NewerWriterBlobs.h"

namespace kolvex3test {

namespace {

constexpr int32_t kBarSetReqId = 3203;
constexpr int32_t kBarSetRspId = 3204;
constexpr int32_t kBarUpdateId = 3202;
constexpr int32_t kTimingNotifyReqId = 3206;
constexpr int32_t kTimingNotifyRspId = 3207;
constexpr int32_t kSubscribeId = 2;
// Bin type stamped on every bar list this peer builds.
constexpr int32_t kBinGroupCompress = 3;

// Whether the symbol trades on the date: a trading day of its market, listed, not suspended.
bool tradesOn(const algo::RefData& refData, int32_t date) {
    return ryn::MarketSessionManager::getInstance()->isTradingDay(date, refData.tradeMarket) &&
           ryn::ExFactorUtil::getInstance()->isListed(refData.symbol, date) &&
           !ryn::ExFactorUtil::getInstance()->isSuspend(refData.symbol, date);
}

// A price level of its own per symbol, so that bars of two symbols never look alike.
double basePrice(const std::string& symbol) {
    // Unsigned arithmetic, so the sum wraps on long symbols. `sum % 9000 / 10` spans 0.0 to 899.9,
    // so prices lie in 10.0 to 909.9. For "A": 65 % 9000 = 65, giving 16.5.
    uint32_t sum = 0;
    for (const char c : symbol) sum = sum * 31 + static_cast<unsigned char>(c);
    return 10.0 + static_cast<double>(sum % 9000) / 10.0;
}

// "yyyymmdd-HHMMSS-mmm" in local time.
std::string csvTime(int64_t ms) {
    std::string date;
    std::string time;
    std::string millis;
    ryn::DateUtil::splitStamp(ms, date, time, millis);
    return date + "-" + time + "-" + millis;
}

}  // namespace

// Timing registrations are recorded but never answered. The bar-set reply is installed with zero
// delay.
BarHostPeer::BarHostPeer() {
    _events.script(kTimingNotifyReqId, EventPeer::Script::neverReply());
    installScript();
}

// Reads the delay under the lock but installs the script outside it. The script captures `this`
// and replaces any bar-set script set before, such as a silent or closing one.
void BarHostPeer::installScript() {
    std::chrono::milliseconds delay{0};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        delay = _replyDelay;
    }
    _events.script(kBarSetReqId, EventPeer::Script::reply(kBarSetRspId)
                                     .filling([this](const ryn::EventPtr& request, const ryn::EventPtr& response) {
                                         fillReply(request, response);
                                     })
                                     .after(delay));
}

std::vector<algo::KBar> BarHostPeer::bars(const std::string& symbol, int32_t tradeDate, int32_t barType,
                                          int32_t interval) {
    algo::RefData refData;
    // An unknown symbol, or a day it does not trade, yields no bars at all.
    if (ryn::RefDataManager::getInstance()->getRefData(symbol, refData) != 0 || !tradesOn(refData, tradeDate)) {
        return {};
    }
    const int64_t span = ryn::KBarSpan::seconds(barType, interval);
    const std::vector<int64_t> stops =
        ryn::MarketSessionManager::getInstance()->getBarTimeStops(tradeDate, refData, static_cast<int32_t>(span));
    // Shifts half a unit per day of the month. "A" on a day ending in 05: 16.5 + 2.5 = 19.0.
    const double dayPrice = basePrice(symbol) + static_cast<double>(tradeDate % 100) * 0.5;
    std::vector<algo::KBar> result;
    double totalVolume = 0;
    for (std::size_t index = 0; index < stops.size(); ++index) {
        algo::KBar bar;
        bar.symbol = symbol;
        bar.tradeDate = tradeDate;
        bar.timeStop = stops[index];
        bar.timeSpan = span;
        // Closes step by 0.01 per bar and repeat every 50 bars. `open`, `high` and `low` sit at
        // fixed offsets from the close.
        bar.close = dayPrice + static_cast<double>(index % 50) * 0.01;
        bar.open = bar.close - 0.02;
        bar.high = bar.close + 0.05;
        bar.low = bar.close - 0.05;
        bar.volume = 100.0 + static_cast<double>(index);
        bar.turnover = bar.volume * bar.close;
        totalVolume += bar.volume;
        // Running sum: bars 0, 1 and 2 give 100, 201, 303.
        bar.totalVolume = totalVolume;
        bar.preClose = dayPrice - 0.5;
        result.push_back(bar);
    }
    return result;
}

std::string BarHostPeer::tickText(const std::string& symbol, int32_t tradeDate) {
    std::string text;
    const std::vector<algo::KBar> minutes = bars(symbol, tradeDate, ryn::KBarSpan::kMinuteBarType, 1);
    // One quote per minute of the first ten: bid, ask, volumes, last, totals, prices, times, one
    // level each side.
    for (std::size_t index = 0; index < minutes.size() && index < 10; ++index) {
        const algo::KBar& bar = minutes[index];
        const std::string time = csvTime(bar.timeStop);
        // `snprintf` truncates a line longer than the buffer rather than overrunning it.
        char line[512];
        std::snprintf(line, sizeof line,
                      "Q,%s,%.2f,%.2f,100,200,%.2f,10,%.2f,%.0f,%.2f,%.2f,%.2f,%.2f,%.2f,%s,%s,%d,%s,0,0,0,0,"
                      "1,100,%.2f,1,200,%.2f\n",
                      symbol.c_str(), bar.close - 0.01, bar.close + 0.01, bar.close, bar.turnover, bar.totalVolume,
                      bar.turnover, bar.high, bar.low, bar.open, bar.close, time.c_str(), time.c_str(), tradeDate,
                      time.c_str(), bar.close - 0.01, bar.close + 0.01);
        text += line;
    }
    return text;
}

algo::KBarList BarHostPeer::barList(const algo::KBarSetReq& request) {
    algo::KBarList list;
    list.binType = kBinGroupCompress;
    const int64_t span = ryn::KBarSpan::seconds(request.barType, request.interval);
    // One key and one blob per requested symbol, in request order. A symbol with no bars still
    // gets a blob of an empty group.
    for (const std::string& symbol : request.symbols) {
        list.binBufKey.push_back(symbol);
        if (request.barType == ryn::KBarSpan::kTickBarType) {
            list.binBuf.push_back(kbar_blobs::lz4(tickText(symbol, request.tradeDate)));
        } else {
            list.binBuf.push_back(
                kbar_blobs::groupBlob(symbol, span, bars(symbol, request.tradeDate, request.barType, request.interval)));
        }
    }
    return list;
}

void BarHostPeer::fillReply(const ryn::EventPtr& request, const ryn::EventPtr& response) {
    const algo::KBarSetReq barRequest = request->getObject<algo::KBarSetReq>();
    bool mismatched = false;
    int32_t code = 0;
    std::string badSymbol;
    BadGroup bad = BadGroup::none;
    std::string leftOut;
    bool newerFields = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(barRequest);
        mismatched = _mismatched;
        const auto dayCode = _dayCodes.find(barRequest.tradeDate);
        // A per-day code wins and leaves the queue untouched. Only without one is a queued or
        // fixed code taken.
        code = dayCode != _dayCodes.end() ? dayCode->second : nextResultCode();
        badSymbol = _badSymbol;
        bad = _badGroup;
        // Taken even when the reply ends up carrying an error code, so error replies also consume
        // left-out counts.
        leftOut = takeLeftOut(barRequest);
        newerFields = _newerWriterFields;
    }
    // An error reply carries only the code and message, with no bar list.
    if (code != 0) {
        response->getObject<ryn::EVRsp>().ret = code;
        response->getObject<ryn::EVRsp>().msg = "bar host code " + std::to_string(code);
        return;
    }
    algo::KBarList list = barList(barRequest);
    // Skipped entirely when no bad group is set.
    for (std::size_t index = 0; bad != BadGroup::none && index < list.binBufKey.size(); ++index) {
        if (list.binBufKey[index] == badSymbol) list.binBuf[index] = badGroupBlob(barRequest, badSymbol, bad);
    }
    for (std::size_t index = 0; !leftOut.empty() && index < list.binBufKey.size(); ++index) {
        if (list.binBufKey[index] != leftOut) continue;
        // Removes the first match from both lists together, keeping them aligned.
        list.binBufKey.erase(list.binBufKey.begin() + static_cast<std::ptrdiff_t>(index));
        list.binBuf.erase(list.binBuf.begin() + static_cast<std::ptrdiff_t>(index));
        break;
    }
    // Drops only the last key, leaving one more blob than keys.
    if (mismatched && !list.binBufKey.empty()) list.binBufKey.pop_back();
    if (newerFields && barRequest.barType != ryn::KBarSpan::kTickBarType) {
        for (std::string& blob : list.binBuf) {
            using newer_writer_blobs::GroupLevel;
            // Adds a bar-level and then a group-level newer field to each non-tick blob.
            blob = newer_writer_blobs::groupWithNewerField(
                newer_writer_blobs::groupWithNewerField(blob, GroupLevel::bar), GroupLevel::group);
        }
    }
    response->setObject(list);
}

// Called with `_mutex` held. Queued codes go out one per reply, in order, then the fixed code.
// Queue {5, 0} with fixed code 0 gives 5, 0, 0 and so on.
int32_t BarHostPeer::nextResultCode() {
    if (_queuedCodes.empty()) return _resultCode;
    const int32_t code = _queuedCodes.front();
    _queuedCodes.pop_front();
    return code;
}

void BarHostPeer::setResultCode(int32_t code) {
    std::lock_guard<std::mutex> lock(_mutex);
    _resultCode = code;
}

void BarHostPeer::queueResultCodes(const std::vector<int32_t>& codes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _queuedCodes.insert(_queuedCodes.end(), codes.begin(), codes.end());
}

void BarHostPeer::setMismatchedLists(bool mismatched) {
    std::lock_guard<std::mutex> lock(_mutex);
    _mismatched = mismatched;
}

void BarHostPeer::setBadGroup(const std::string& symbol, BadGroup bad) {
    std::lock_guard<std::mutex> lock(_mutex);
    _badSymbol = symbol;
    _badGroup = bad;
}

void BarHostPeer::setNewerWriterFields(bool newer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _newerWriterFields = newer;
}

void BarHostPeer::setLeftOut(const std::string& symbol, int32_t replies) {
    std::lock_guard<std::mutex> lock(_mutex);
    _leftOutSymbol = symbol;
    _leftOutReplies = replies;
}

// Called with `_mutex` held. A negative count omits the symbol from every reply; zero omits it
// from none. A positive count is spent only by requests naming the symbol: with 2, the first two
// such replies lack it and the third has it.
std::string BarHostPeer::takeLeftOut(const algo::KBarSetReq& request) {
    const bool asked =
        std::find(request.symbols.begin(), request.symbols.end(), _leftOutSymbol) != request.symbols.end();
    if (!asked || _leftOutReplies == 0) return std::string();
    if (_leftOutReplies > 0) --_leftOutReplies;
    return _leftOutSymbol;
}

void BarHostPeer::setDayResultCode(int32_t tradeDate, int32_t code) {
    std::lock_guard<std::mutex> lock(_mutex);
    _dayCodes[tradeDate] = code;
}

// `outOfOrder` swaps the last two bars and leaves groups under two bars as they are. `duplicated`
// repeats the last bar. `notCompressed` is plain text where an lz4 block is expected.
std::string BarHostPeer::badGroupBlob(const algo::KBarSetReq& request, const std::string& symbol, BadGroup bad) {
    const int64_t span = ryn::KBarSpan::seconds(request.barType, request.interval);
    std::vector<algo::KBar> groupBars = bars(symbol, request.tradeDate, request.barType, request.interval);
    switch (bad) {
        case BadGroup::none: break;
        case BadGroup::notCompressed: return "not an lz4 block";
        case BadGroup::notDecoding: return kbar_blobs::lz4("\x0a\x0a\x0a");
        case BadGroup::outOfOrder:
            if (groupBars.size() >= 2) std::swap(groupBars[groupBars.size() - 2], groupBars.back());
            break;
        case BadGroup::duplicated:
            if (!groupBars.empty()) groupBars.push_back(groupBars.back());
            break;
    }
    return kbar_blobs::groupBlob(symbol, span, groupBars);
}

// Re-installing the script applies the delay to later requests and also ends silence or closing.
void BarHostPeer::setReplyDelay(std::chrono::milliseconds delay) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _replyDelay = delay;
    }
    installScript();
}

void BarHostPeer::setSilent(bool silent) { replaceReply(silent, EventPeer::Script::neverReply()); }

void BarHostPeer::setClosing(bool closing) { replaceReply(closing, EventPeer::Script::close()); }

// Switching off restores the normal reply with the current delay.
void BarHostPeer::replaceReply(bool active, EventPeer::Script other) {
    if (active) {
        _events.script(kBarSetReqId, std::move(other));
    } else {
        installScript();
    }
}

// Counts from received events, so requests left unanswered or closed on are counted too.
int32_t BarHostPeer::barSetRequestCount() const {
    int32_t count = 0;
    for (const ryn::EventPtr& event : _events.receivedEvents()) count += event->getEventId() == kBarSetReqId ? 1 : 0;
    return count;
}

std::vector<algo::KBarSetReq> BarHostPeer::barSetRequests() const {
    std::vector<algo::KBarSetReq> requests;
    for (const ryn::EventPtr& event : _events.receivedEvents()) {
        if (event->getEventId() == kBarSetReqId) requests.push_back(event->getObject<algo::KBarSetReq>());
    }
    return requests;
}

std::vector<algo::KBarTimingNotifyReq> BarHostPeer::timingRegistrations() const {
    std::vector<algo::KBarTimingNotifyReq> registrations;
    for (const ryn::EventPtr& event : _events.receivedEvents()) {
        if (event->getEventId() == kTimingNotifyReqId) {
            registrations.push_back(event->getObject<algo::KBarTimingNotifyReq>());
        }
    }
    return registrations;
}

// Keeps only subscription events for bar updates (3202), each as its tag followed by " on" or "
// off".
std::vector<std::string> BarHostPeer::barSubscriptions() const {
    std::vector<std::string> subscriptions;
    for (const ryn::EventPtr& event : _events.receivedEvents()) {
        if (event->getEventId() != kSubscribeId) continue;
        const auto& subscription = event->getObject<ryn::EVSubscribe>();
        if (subscription.eventId != kBarUpdateId) continue;
        subscriptions.push_back(subscription.tag + (subscription.subscribe ? " on" : " off"));
    }
    return subscriptions;
}

// Pushes an unrequested bar update to the client.
void BarHostPeer::pushBar(const algo::KBar& bar) {
    ryn::EventPtr event = ryn::createEvent(kBarUpdateId);
    event->setObject(bar);
    _events.pushEvent(event);
}

// Sent as a 3207 event, the id the client expects for timing replies.
void BarHostPeer::pushTimingNotice(const algo::KBarTimingNotify& notice) {
    ryn::EventPtr event = ryn::createEvent(kTimingNotifyRspId);
    event->setObject(notice);
    _events.pushEvent(event);
}

}  // namespace kolvex3test
