#pragma once
// One pending synchronous request: the requesting thread waits on the condition until the I/O
// thread stores the response (Peer2PeerMap::notify) or the deadline passes. Shared between the
// waiting caller and the waiter map; freed when both have let go.
#include <condition_variable>
#include <mutex>

#include "event/Event.h"
#include "util/TC_AutoPtr.h"

namespace ryn {

struct Peer2Peer {
    // Paired with the condition; the requester holds it from before the send until it waits, so
    // a completion cannot be signalled before the wait has begun.
    std::mutex mutex;
    std::condition_variable condition;
    sdkzif::TC_AutoPtr<Event> request;
    // Null until the response arrives; guarded by the waiter map's mutex, not by `mutex`.
    sdkzif::TC_AutoPtr<Event> response;
    // Set when the client stops or its owner abandons this request: the wait ends unanswered;
    // guarded like `response`.
    bool abandoned = false;
};

}  // namespace ryn
