// The waiter map of synchronous requests: completion, taking, waiting with deadlines and
// spurious wake-ups, and a waiter replaced under the same request id.
#include "event/Peer2PeerMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "event/EventFactory.h"
#include "records/ryn/EVRsp.h"

using ryn::Peer2Peer;
using ryn::Peer2PeerMap;
using namespace std::chrono_literals;

namespace {

// The request and response event ids used throughout. A response is matched to its waiter by the
// reqId in its EVRsp record, not by these ids.
constexpr int32_t LOGIN_REQ_ID = 123;
constexpr int32_t LOGIN_RSP_ID = 124;

// A request event whose only meaningful argument is the request id keying its waiter.
ryn::EventPtr request(const std::string& reqId) { return ryn::createReqEvent(LOGIN_REQ_ID, "", "", reqId); }

ryn::EventPtr response(const std::string& reqId) {
    ryn::EventPtr event = ryn::createEvent(LOGIN_RSP_ID);
    event->getObject<ryn::EVRsp>().reqId = reqId;
    return event;
}

// A steady-clock deadline that is delay from now. A zero or negative delay gives a deadline
// already past.
Peer2PeerMap::Deadline in(std::chrono::milliseconds delay) { return std::chrono::steady_clock::now() + delay; }

}  // namespace

// add returns a waiter holding the same request object. A response under an unknown id changes
// nothing. A matching one completes the waiter. take hands the response over and removes the
// waiter, so a second take is null and a late response adds no entry.
TEST(Peer2PeerMap, NotifyCompletesTheWaiterOfTheRequestIdAndTakeRemovesIt) {
    Peer2PeerMap waiters;
    const ryn::EventPtr pending = request("a");
    const std::shared_ptr<Peer2Peer> waiter = waiters.add(pending);
    EXPECT_EQ(pending.get(), waiter->request.get());
    waiters.notify(response("nobody"));  // no waiter has that id
    EXPECT_FALSE(waiters.hasResponse(*waiter));

    const ryn::EventPtr answer = response("a");
    waiters.notify(answer);
    EXPECT_TRUE(waiters.hasResponse(*waiter));
    EXPECT_EQ(answer.get(), waiters.take(pending).get());
    EXPECT_EQ(0u, waiters.size());
    EXPECT_FALSE(waiters.take(pending));
    waiters.notify(response("a"));  // late: nobody waits any more
    EXPECT_EQ(0u, waiters.size());
}

// Abandoning one request ends its wait alone; an id abandoned before its waiter is added makes
// that waiter start abandoned, once.
TEST(Peer2PeerMap, AbandonEndsTheWaitOfItsRequestIdAlone) {
    Peer2PeerMap waiters;
    const std::shared_ptr<Peer2Peer> kept = waiters.add(request("kept"));
    const std::shared_ptr<Peer2Peer> ended = waiters.add(request("ended"));
    waiters.abandon("ended");
    waiters.abandon("early");
    {
        // waitForResponse is called with the waiter's mutex held. For an abandoned waiter it
        // returns false at once rather than sleeping to the 60 s deadline.
        std::unique_lock<std::mutex> waiterLock(ended->mutex);
        EXPECT_FALSE(waiters.waitForResponse(*ended, waiterLock, in(60s)));  // at once, not in a minute
    }
    EXPECT_FALSE(kept->abandoned);

    // The earlier abandon("early") was kept for an id with no waiter, so this waiter starts
    // abandoned. Once it is taken, the remembered abandonment is gone and the next request under
    // "early" waits normally.
    const std::shared_ptr<Peer2Peer> early = waiters.add(request("early"));
    EXPECT_TRUE(early->abandoned);
    waiters.take(early->request);
    EXPECT_FALSE(waiters.add(request("early"))->abandoned);  // a later request under that id waits
}

TEST(Peer2PeerMap, TakeWithoutAResponseGivesNullAndRemovesTheWaiter) {
    Peer2PeerMap waiters;
    const ryn::EventPtr pending = request("b");
    waiters.add(pending);
    EXPECT_FALSE(waiters.take(pending));
    EXPECT_EQ(0u, waiters.size());
}

// The second add under "same" replaces the first, so size stays 1. take(first) finds the entry
// belongs to another request object and returns null without removing it. The response then goes
// to second.
TEST(Peer2PeerMap, WaiterReplacedUnderTheSameIdIsNotTakenByTheFirstRequest) {
    Peer2PeerMap waiters;
    const ryn::EventPtr first = request("same");
    const ryn::EventPtr second = request("same");
    waiters.add(first);
    waiters.add(second);
    EXPECT_EQ(1u, waiters.size());
    waiters.notify(response("same"));
    EXPECT_FALSE(waiters.take(first));
    EXPECT_TRUE(waiters.take(second));
    EXPECT_EQ(0u, waiters.size());
}

// The waker takes the waiter's mutex and notifies five times, 20 ms apart, without any response.
// It can lock only while waitForResponse has released the mutex to wait. The wait must re-check
// for a response after each wake-up and end only at the 300 ms deadline.
TEST(Peer2PeerMap, SpuriousWakeUpsDoNotEndTheWait) {
    Peer2PeerMap waiters;
    const std::shared_ptr<Peer2Peer> waiter = waiters.add(request("c"));
    std::unique_lock<std::mutex> waiterLock(waiter->mutex);
    std::thread waker([&] {
        for (int32_t wake = 0; wake < 5; ++wake) {
            std::this_thread::sleep_for(20ms);
            std::lock_guard<std::mutex> lock(waiter->mutex);
            waiter->condition.notify_all();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(waiters.waitForResponse(*waiter, waiterLock, in(300ms)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    waiterLock.unlock();
    waker.join();
}

// notify completes the waiter from another thread after about 50 ms. The wait returns true long
// before its 10 s deadline.
TEST(Peer2PeerMap, WaitEndsWithTheCompletionFromAnotherThread) {
    Peer2PeerMap waiters;
    const std::shared_ptr<Peer2Peer> waiter = waiters.add(request("d"));
    std::unique_lock<std::mutex> waiterLock(waiter->mutex);
    std::thread completer([&] {
        std::this_thread::sleep_for(50ms);
        waiters.notify(response("d"));
    });
    EXPECT_TRUE(waiters.waitForResponse(*waiter, waiterLock, in(10s)));
    waiterLock.unlock();
    completer.join();
}

// With no response, an already-past deadline returns false at once. The mutex is released so that
// notify can complete the waiter. Once the response is there, a deadline 5 ms in the past still
// returns true, since the response is checked before the deadline.
TEST(Peer2PeerMap, PastDeadlineStillFindsAResponseAlreadyThere) {
    Peer2PeerMap waiters;
    const std::shared_ptr<Peer2Peer> waiter = waiters.add(request("e"));
    std::unique_lock<std::mutex> waiterLock(waiter->mutex);
    EXPECT_FALSE(waiters.waitForResponse(*waiter, waiterLock, in(0ms)));
    waiterLock.unlock();
    waiters.notify(response("e"));
    waiterLock.lock();
    EXPECT_TRUE(waiters.waitForResponse(*waiter, waiterLock, in(-5ms)));
}
