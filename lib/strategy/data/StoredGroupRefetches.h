#pragma once
// The fetches in flight of stored groups that did not read, shared by the readers of one K-bar
// store. Two readers may meet the same unreadable group at once; the store notes it once, and
// only one of them takes the note. The other must not report the group as unreadable while the
// first fetches it: it waits for that fetch and reads again.
//
// Threads: any reader thread; one mutex guards the fetches in flight.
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
    // Unreadable days, each with its symbols, as the store hands out its notes.
    using Days = std::map<int32_t, std::vector<std::string>>;

    // What one reader found under the lock: the days it fetches, in flight in its name until the
    // claim ends (which wakes the readers waiting for them), and whether another reader fetches
    // a group of the reader's symbols.
    class Claim {
    public:
        Claim(StoredGroupRefetches& owner, int64_t span) : _owner(&owner), _span(span) {}
        Claim(Claim&& other) noexcept;
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        Claim& operator=(Claim&&) = delete;
        ~Claim();

        const Days& toFetch() const { return _toFetch; }
        bool othersFetching() const { return _othersFetching; }

    private:
        friend class StoredGroupRefetches;
        StoredGroupRefetches* _owner;  // null once moved from
        int64_t _span;
        Days _toFetch;
        bool _othersFetching = false;
    };

    // Under the lock: `takeNotes` hands out the store's notes of the symbols' unreadable days;
    // those no other reader fetches become this reader's.
    Claim claim(const std::vector<std::string>& symbols, int64_t span, const std::function<Days()>& takeNotes);
    // Blocks until no reader fetches a group of the symbols.
    void waitForOthers(const std::vector<std::string>& symbols, int64_t span);

private:
    using InFlight = std::pair<std::string, int32_t>;  // bar key and trade date

    // The claimed days are no longer in flight; the readers waiting for them wake.
    void release(const Days& claimed, int64_t span);
    // Whether a fetch of one of the symbols' groups is in flight; called with the lock held.
    bool fetching(const std::vector<std::string>& symbols, int64_t span) const;

    std::mutex _mutex;
    std::condition_variable _released;
    std::set<InFlight> _inFlight;
};

}  // namespace ryn
