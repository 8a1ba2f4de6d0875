// The shared fetches of stored groups: one fetch per (span, symbol, trade date) at a time, its
// outcome taken by every reader that met the pair meanwhile, each call's answers in its ledger,
// and the back-off of a failed re-fetch.
#include "strategy/data/StoredGroupRefetches.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "common/ENO.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"

namespace ryn {

StoredGroupRefetches::Call::Call(StoredGroupRefetches& owner, int64_t span) : _owner(owner), _span(span) {
    std::lock_guard<std::mutex> lock(_owner._mutex);
    _roundStart = _owner._completions;
    _owner._activeRounds.insert(_roundStart);
}

StoredGroupRefetches::Call::~Call() {
    std::lock_guard<std::mutex> lock(_owner._mutex);
    _owner._activeRounds.erase(_owner._activeRounds.find(_roundStart));
    _owner.prune();
}

void StoredGroupRefetches::Call::beginRound() {
    std::lock_guard<std::mutex> lock(_owner._mutex);
    _owner._activeRounds.erase(_owner._activeRounds.find(_roundStart));
    _roundStart = _owner._completions;
    _owner._activeRounds.insert(_roundStart);
}

int StoredGroupRefetches::Call::answer(const SymbolDay& pair) const {
    const auto found = _answers.find(pair);
    return found == _answers.end() ? 0 : found->second;
}

int64_t StoredGroupRefetches::steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

StoredGroupRefetches::StoredGroupRefetches(SteadyClock clock) : _clock(std::move(clock)) {}

void StoredGroupRefetches::setClock(SteadyClock clock) {
    std::lock_guard<std::mutex> lock(_mutex);
    _clock = std::move(clock);
}

void StoredGroupRefetches::ask(Call& call, int32_t tradeDate, const std::vector<std::string>& symbols, Asker asker,
                               const Fetch& fetch) {
    std::vector<std::string> toFetch;
    std::vector<std::string> toWaitFor;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const std::string& symbol : symbols) {
            const SymbolDay pair(symbol, tradeDate);
            if (call.asked(pair)) continue;  // asked once per call, whatever the reply held
            bool waits = false;
            if (answerWithoutFetch(call, pair, asker, waits)) continue;
            (waits ? toWaitFor : toFetch).push_back(symbol);
        }
    }
    // The call's own fetch goes first, so that two readers each waiting for the other's pair
    // cannot both wait: a reader waits only once it holds no pair in flight.
    if (!toFetch.empty()) {
        int code = ENO_FAIL;
        try {
            code = fetch(tradeDate, toFetch);
        } catch (...) {
            complete(call, tradeDate, toFetch, asker, ENO_FAIL);
            throw;
        }
        complete(call, tradeDate, toFetch, asker, code);
    }
    if (toWaitFor.empty()) return;
    std::unique_lock<std::mutex> lock(_mutex);
    for (const std::string& symbol : toWaitFor) {
        // Kept until this call ends: it completes after the call's round began.
        const Record& record = _records[{getKBarKey(symbol, call._span), tradeDate}];
        _completed.wait(lock, [&record] { return !record.inFlight; });
        call._answers[{symbol, tradeDate}] = record.code;
    }
}

bool StoredGroupRefetches::answerWithoutFetch(Call& call, const SymbolDay& pair, Asker asker, bool& waits) {
    Record& record = _records[{getKBarKey(pair.first, call._span), pair.second}];
    if (record.inFlight) {
        waits = true;
        return false;
    }
    // A fetch that ended after the call's read began may have stored what the read missed.
    if (record.completedAt > call._roundStart) {
        call._answers[pair] = record.code;
        return true;
    }
    if (asker == Asker::history && record.backOffMs != 0 && _clock() < record.backOffUntil) {
        KLOG_ERROR("stored kbar group unreadable, its fetch failed within the back-off!symbol="
                   << pair.first << "|tradeDate=" << pair.second << "|span=" << call._span
                   << "|backOffMs=" << record.backOffMs << "|ret=" << record.backOffCode);
        call._answers[pair] = record.backOffCode;
        return true;
    }
    record.inFlight = true;
    return false;
}

void StoredGroupRefetches::complete(Call& call, int32_t tradeDate, const std::vector<std::string>& fetched,
                                    Asker asker, int code) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_completions;
        for (const std::string& symbol : fetched) {
            Record& record = _records[{getKBarKey(symbol, call._span), tradeDate}];
            record.inFlight = false;
            record.completedAt = _completions;
            record.code = code;
            if (code == ENO_SUCC) {
                record.backOffMs = 0;
            } else if (asker != Asker::missing) {
                backOff(record, code);
            }
            call._answers[{symbol, tradeDate}] = code;
        }
    }
    _completed.notify_all();
}

void StoredGroupRefetches::backOff(Record& record, int code) {
    record.backOffMs = record.backOffMs == 0 ? kFirstBackOffMs : std::min(record.backOffMs * 2, kMaxBackOffMs);
    record.backOffUntil = _clock() + record.backOffMs;
    record.backOffCode = code;
}

void StoredGroupRefetches::served(int64_t span, int32_t tradeDate, const std::vector<std::string>& symbols) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_records.empty()) return;  // the common case: nothing held against any group
    for (const std::string& symbol : symbols) {
        const auto found = _records.find({getKBarKey(symbol, span), tradeDate});
        if (found != _records.end()) found->second.backOffMs = 0;
    }
}

void StoredGroupRefetches::prune() {
    // A call in progress needs only the outcomes of fetches that ended after its round began.
    const uint64_t oldestRound =
        _activeRounds.empty() ? std::numeric_limits<uint64_t>::max() : *_activeRounds.begin();
    for (auto record = _records.begin(); record != _records.end();) {
        const Record& kept = record->second;
        if (!kept.inFlight && kept.backOffMs == 0 && kept.completedAt <= oldestRound) {
            record = _records.erase(record);
        } else {
            ++record;
        }
    }
}

}  // namespace ryn
