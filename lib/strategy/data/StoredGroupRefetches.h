#pragma once
// The fetches of stored groups that did not read, and of the days a day query finds missing,
// shared by every reader of one K-bar store. Each (span, symbol, trade date) is fetched by one
// reader at a time: another reader that meets it waits for that fetch, and one whose read began
// before a fetch of it ended takes that fetch's outcome instead of asking the host again.
//
// A call (one history read, day, range or tick query) keeps its own ledger of the pairs it asked
// about, with each answer's code: a pair is asked once per call, whatever the reply held, so that
// every loop of a call that asks the bar host ends after as many asks as it met pairs.
//
// A failed re-fetch of an unreadable group is remembered for a back-off: history reads that meet
// the group within it fail at once with that fetch's code instead of each waiting out every
// retry of a host that cannot deliver; the first one after it asks again, and a further failure
// doubles it up to a cap. A served fetch of the pair (any route, the preparation's too) ends it.
//
// Threads: any reader thread; one mutex guards the records. No fetch runs under it.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ryn {

class StoredGroupRefetches {
public:
    // Milliseconds of a steady clock.
    using SteadyClock = std::function<int64_t()>;
    // The first back-off after a failed re-fetch, and its cap: each further failure doubles it.
    // Short enough that a transient failure of the host costs a run little, long enough that a
    // history read on every bar does not wait out every retry of a host that cannot deliver.
    static constexpr int64_t kFirstBackOffMs = 10 * 1000;
    static constexpr int64_t kMaxBackOffMs = 10 * 60 * 1000;

    // A symbol's group of one trade date (the span is the caller's).
    using SymbolDay = std::pair<std::string, int32_t>;
    // Fetches the symbols of one trade date (with the configured retries): 0 or the failure's code.
    using Fetch = std::function<int(int32_t tradeDate, const std::vector<std::string>& symbols)>;

    // Who asks, which decides how a back-off counts.
    enum class Asker {
        history,  // a history read: fails at once within a back-off; its failure starts or doubles one
        query,    // a day, range or tick query's re-fetch: fetches at once; its failure starts or doubles one
        missing,  // a day query's fetch of groups the store lacks: fetches at once; a failure is the
                  // store's unfetched mark, not a back-off
    };

    // One call's asks: begun rounds of reads and the code each asked pair was answered with.
    class Call {
    public:
        Call(StoredGroupRefetches& owner, int64_t span);
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        ~Call();

        // Before each read of the store: fetches that end from now on are ones the read may have
        // missed.
        void beginRound();
        int64_t span() const { return _span; }
        bool asked(const SymbolDay& pair) const { return _answers.count(pair) != 0; }
        // The code the pair was answered with in this call (0 when not asked).
        int answer(const SymbolDay& pair) const;

    private:
        friend class StoredGroupRefetches;
        StoredGroupRefetches& _owner;
        int64_t _span;
        uint64_t _roundStart = 0;  // the owner's completions when the round began
        std::map<SymbolDay, int> _answers;
    };

    explicit StoredGroupRefetches(SteadyClock clock = steadyNowMs);
    // Replaces the clock of the back-offs (tests hand one in).
    void setClock(SteadyClock clock);

    // Asks the host about the symbols' groups of the trade date that the call has not asked about:
    // those another reader fetches are waited for, those fetched since the call's round began
    // take that fetch's outcome, those within a back-off (history reads only) take its code, and
    // the rest are fetched by `fetch` in one go. Each gets its answer in the call's ledger.
    void ask(Call& call, int32_t tradeDate, const std::vector<std::string>& symbols, Asker asker, const Fetch& fetch);
    // A served fetch of the symbols' groups of the span and trade date ends their back-offs.
    void served(int64_t span, int32_t tradeDate, const std::vector<std::string>& symbols);

    static int64_t steadyNowMs();

private:
    // Bar key and trade date.
    using Key = std::pair<std::string, int32_t>;
    struct Record {
        bool inFlight = false;
        uint64_t completedAt = 0;  // the completion number of its last fetch (0: none yet)
        int code = 0;              // that fetch's result
        int64_t backOffMs = 0;     // 0: none
        int64_t backOffUntil = 0;
        int backOffCode = 0;
    };

    // Under the lock: what the call learns of the pair without a fetch of its own; false when it
    // must fetch it (then marked in flight) or wait for another's fetch (`waits` set).
    bool answerWithoutFetch(Call& call, const SymbolDay& pair, Asker asker, bool& waits);
    // Records the outcome of a fetch the call made and wakes the readers waiting for it.
    void complete(Call& call, int32_t tradeDate, const std::vector<std::string>& fetched, Asker asker, int code);
    // Starts or doubles the record's back-off after a failed fetch; called with the lock held.
    void backOff(Record& record, int code);
    // Forgets the records no call in progress needs; called with the lock held.
    void prune();

    std::mutex _mutex;
    std::condition_variable _completed;
    SteadyClock _clock;
    uint64_t _completions = 0;
    std::map<Key, Record> _records;
    // The round starts of the calls in progress.
    std::multiset<uint64_t> _activeRounds;
};

}  // namespace ryn
