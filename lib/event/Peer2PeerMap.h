#pragma once
// The pending synchronous requests of one client, by request id. The requesting thread adds its
// waiter, sends, and waits; the I/O thread completes the waiter whose id a received request or
// response event carries; the requester then takes the waiter out, with its response if any.
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "event/Event.h"
#include "event/Peer2Peer.h"
#include "util/TC_AutoPtr.h"

namespace ryn {

class Peer2PeerMap {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // A new waiter for the request, entered under the request's id (replacing one already there).
    std::shared_ptr<Peer2Peer> add(const sdkzif::TC_AutoPtr<Event>& request);

    // Stores the event as the response of the waiter of its request id and wakes that waiter;
    // nothing when no waiter has the id. The map's mutex is released before the waiter's own
    // mutex is taken, so the I/O thread never holds both.
    void notify(const sdkzif::TC_AutoPtr<Event>& event);

    // Removes the waiter of the request's id and returns its response: null when the waiter
    // holds none or no waiter has the id. A waiter entered for another request object under the
    // same id stays.
    sdkzif::TC_AutoPtr<Event> take(const sdkzif::TC_AutoPtr<Event>& request);

    // Waits on the waiter's condition until it holds a response or the deadline has passed;
    // `waiterLock` holds the waiter's mutex. Other wake-ups go back to waiting, unless the waiter
    // was abandoned. True when the response is there.
    bool waitForResponse(Peer2Peer& waiter, std::unique_lock<std::mutex>& waiterLock, Deadline deadline) const;

    bool hasResponse(const Peer2Peer& waiter) const;
    // Whether the waiter was abandoned: by its request id (also before it was added) or because
    // the client stopped.
    bool isAbandoned(const Peer2Peer& waiter) const;
    // Wakes every waiter without a response: its wait ends at once as unanswered (the client
    // stopped, so no response can come).
    void abandonAll();
    // Wakes the waiter of the request id: its wait ends at once as unanswered. When no waiter has
    // the id yet (its requester is between deciding to send and adding its waiter), the waiter
    // added later under the id starts abandoned, and its request is not sent. Request ids are
    // never reused, so an id whose request has just ended and is remembered here stands for
    // nothing.
    void abandon(const std::string& reqId);
    std::size_t size() const;

private:
    // Wakes the waiters; called without the map's mutex.
    static void wake(const std::vector<std::shared_ptr<Peer2Peer>>& waiters);

    mutable std::mutex _mutex;  // guards the map and every waiter's response
    std::unordered_map<std::string, std::shared_ptr<Peer2Peer>> _waiters;
    // Ids abandoned before their waiters were added.
    std::unordered_set<std::string> _abandonedBeforeAdd;
};

}  // namespace ryn
