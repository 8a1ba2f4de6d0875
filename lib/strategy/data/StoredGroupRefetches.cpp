// The fetches in flight of stored groups that did not read: claimed under one lock together with
// the store's notes, so that a reader whose note another reader took sees that reader's fetch.
#include "strategy/data/StoredGroupRefetches.h"

#include <climits>

#include "strategy/store/KBarKey.h"

namespace ryn {

StoredGroupRefetches::Claim::Claim(Claim&& other) noexcept
    : _owner(other._owner), _span(other._span), _toFetch(std::move(other._toFetch)),
      _othersFetching(other._othersFetching) {
    other._owner = nullptr;
}

StoredGroupRefetches::Claim::~Claim() {
    if (_owner != nullptr) _owner->release(_toFetch, _span);
}

StoredGroupRefetches::Claim StoredGroupRefetches::claim(const std::vector<std::string>& symbols, int64_t span,
                                                        const std::function<Days()>& takeNotes) {
    std::lock_guard<std::mutex> lock(_mutex);
    Claim claim(*this, span);
    claim._othersFetching = fetching(symbols, span);
    for (const auto& day : takeNotes()) {
        for (const std::string& symbol : day.second) {
            // Noted again by this reader's own read while another fetches it: that fetch serves it.
            if (!_inFlight.emplace(getKBarKey(symbol, span), day.first).second) continue;
            claim._toFetch[day.first].push_back(symbol);
        }
    }
    return claim;
}

void StoredGroupRefetches::release(const Days& claimed, int64_t span) {
    if (claimed.empty()) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& day : claimed) {
            for (const std::string& symbol : day.second) _inFlight.erase({getKBarKey(symbol, span), day.first});
        }
    }
    _released.notify_all();
}

void StoredGroupRefetches::waitForOthers(const std::vector<std::string>& symbols, int64_t span) {
    std::unique_lock<std::mutex> lock(_mutex);
    _released.wait(lock, [&] { return !fetching(symbols, span); });
}

bool StoredGroupRefetches::fetching(const std::vector<std::string>& symbols, int64_t span) const {
    for (const std::string& symbol : symbols) {
        const std::string key = getKBarKey(symbol, span);
        const auto first = _inFlight.lower_bound({key, INT32_MIN});
        if (first != _inFlight.end() && first->first == key) return true;
    }
    return false;
}

}  // namespace ryn
