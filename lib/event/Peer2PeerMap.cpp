/*
 * Tracks pending requests by id under one map mutex, which also guards each waiter's response and
 * abandoned flag. A requester calls add, then waits in waitForResponse while holding the waiter's
 * own mutex, then calls take. notify, abandon and abandonAll change state under the map mutex,
 * release it, and then signal under the waiter's mutex. The waiting loop re-checks through
 * hasResponse and isAbandoned, so a signal cannot slip between its check and its wait.
 */
#include "event/Peer2PeerMap.h"

#include <utility>
#include <vector>

namespace ryn {

std::shared_ptr<Peer2Peer> Peer2PeerMap::add(const sdkzif::TC_AutoPtr<Event>& request) {
    auto waiter = std::make_shared<Peer2Peer>();
    waiter->request = request;
    const std::string reqId = request->getReqId();
    std::lock_guard<std::mutex> lock(_mutex);
    // An abandon that arrived first is used up here: erasing the id marks this waiter and keeps
    // the set from growing. For example, abandon("x") followed by add for "x" gives abandoned=true
    // and leaves the set empty.
    waiter->abandoned = _abandonedBeforeAdd.erase(reqId) != 0;
    _waiters[reqId] = waiter;
    return waiter;
}

void Peer2PeerMap::notify(const sdkzif::TC_AutoPtr<Event>& event) {
    const std::string reqId = event->getReqId();
    std::shared_ptr<Peer2Peer> waiter;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto found = _waiters.find(reqId);
        if (found == _waiters.end()) return;
        waiter = found->second;
        waiter->response = event;
    }
    // The requester holds this mutex until it waits, so when the signal is sent it is either
    // already waiting or has not yet checked hasResponse.
    std::lock_guard<std::mutex> waiterLock(waiter->mutex);
    waiter->condition.notify_all();
}

sdkzif::TC_AutoPtr<Event> Peer2PeerMap::take(const sdkzif::TC_AutoPtr<Event>& request) {
    const std::string reqId = request->getReqId();
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _waiters.find(reqId);
    // A waiter that replaced this request's under the same id belongs to another caller.
    if (found == _waiters.end() || found->second->request.get() != request.get()) {
        return sdkzif::TC_AutoPtr<Event>();
    }
    sdkzif::TC_AutoPtr<Event> response = found->second->response;
    _waiters.erase(found);
    return response;
}

bool Peer2PeerMap::waitForResponse(Peer2Peer& waiter, std::unique_lock<std::mutex>& waiterLock,
                                   Deadline deadline) const {
    while (!hasResponse(waiter)) {
        // The response is checked before the deadline, so a reply that arrives just before the
        // deadline still counts. A spurious wake-up after the deadline ends the loop here.
        if (std::chrono::steady_clock::now() >= deadline || isAbandoned(waiter)) return false;
        waiter.condition.wait_until(waiterLock, deadline);
    }
    return true;
}

bool Peer2PeerMap::isAbandoned(const Peer2Peer& waiter) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return waiter.abandoned;
}

void Peer2PeerMap::abandonAll() {
    std::vector<std::shared_ptr<Peer2Peer>> waiters;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto& entry : _waiters) {
            entry.second->abandoned = true;
            waiters.push_back(entry.second);
        }
    }
    wake(waiters);
}

void Peer2PeerMap::abandon(const std::string& reqId) {
    std::vector<std::shared_ptr<Peer2Peer>> waiters;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto found = _waiters.find(reqId);
        if (found == _waiters.end()) {
            _abandonedBeforeAdd.insert(reqId);
            return;
        }
        found->second->abandoned = true;
        waiters.push_back(found->second);
    }
    wake(waiters);
}

void Peer2PeerMap::wake(const std::vector<std::shared_ptr<Peer2Peer>>& waiters) {
    // As in notify: the map's mutex is released before a waiter's own mutex is taken.
    for (const std::shared_ptr<Peer2Peer>& waiter : waiters) {
        std::lock_guard<std::mutex> waiterLock(waiter->mutex);
        waiter->condition.notify_all();
    }
}

bool Peer2PeerMap::hasResponse(const Peer2Peer& waiter) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<bool>(waiter.response);
}

std::size_t Peer2PeerMap::size() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _waiters.size();
}

}  // namespace ryn
