// Synchronous requests of the remote event client against the loopback peer: answered, timed
// out, answered late, answered with a wrong request id, invalid, pending across a reconnect,
// pending while the client stops or abandons that request, and many at once from several threads.
#include "event/RemoteEventClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "event/EventFactory.h"
#include "event/RemoteEventClientFixture.h"

using kolvex3test::eventBody;
using kolvex3test::LoopbackPeer;
using kolvex3test::makeResponse;
using ryn::RemoteEventClient;
using namespace std::chrono_literals;

namespace kolvex3test::remote_event_client_sync {
namespace {

// Login request and response ids: `answerRequests` replies to a 123 request with a 124 event, and
// every sync call here waits for 124.
constexpr int32_t LOGIN_REQ_ID = 123;
constexpr int32_t LOGIN_RSP_ID = 124;
// Same id as the fixture's marker event, so a plain event of this id is described as the marker
// text "event 1003 req=". The invalid-request test sends one as a second marker.
constexpr int32_t ENGINE_HEART_BEAT_ID = 1003;

// Descriptions of the two frames around each sync request. The client turns on a subscription to
// the response under the request's tag T and resource R before sending, and turns it off when the
// wait ends, whether answered or timed out.
const std::string SUBSCRIBED = "subscribe EN_ACCOUNT_USER_ROUTER_RSP tag=T res=R on";
const std::string UNSUBSCRIBED = "subscribe EN_ACCOUNT_USER_ROUTER_RSP tag=T res=R off";

// Tag "T" and resource name "R" are what make the subscription frames read exactly as `SUBSCRIBED`
// and `UNSUBSCRIBED`.
ryn::EventPtr loginRequest(const std::string& reqId) {
    ryn::EventPtr request = ryn::createReqEvent(LOGIN_REQ_ID, "T", "", reqId);
    request->setResName("R");
    return request;
}

// Two minutes. Tests that end a wait early check readiness at half of this, so a wait that only
// ran out its deadline would fail them.
constexpr int32_t kLongTimeOutMs = 120000;

class RemoteEventClientSyncTest : public kolvex3test::RemoteEventClientFixture {
protected:
    // A login request under the id sent from another thread, waiting up to two minutes; once
    // the subscription and the request are out.
    std::future<int32_t> pendingRequest(const ClientPtr& client, const std::string& reqId) {
        // Runs on its own thread because `sendRemoteEventSync` blocks. The client pointer and id
        // are captured by value, so the thread keeps the client alive.
        auto pending = std::async(std::launch::async, [client, reqId] {
            ryn::EventPtr response;
            return client->sendRemoteEventSync(loginRequest(reqId), LOGIN_RSP_ID, response, kLongTimeOutMs);
        });
        // Two frames after the marker: the subscription and the request. So the request is pending
        // at the client before the caller stops it or abandons it.
        EXPECT_TRUE(waitForFramesAfterMarker(2));
        return pending;
    }

    // Every login request is answered at once with a response carrying its request id.
    void answerRequests() {
        // Runs on the peer's thread. Subscription and marker frames get no reply; a login reply
        // carries the request's own id, which is what the client matches on.
        setResponder([this](LoopbackPeer::ClientId client, const ryn::EventPtr& event) {
            if (event && event->getEventId() == LOGIN_REQ_ID) {
                _peer.sendFrame(client, eventBody(makeResponse(LOGIN_RSP_ID, event->getReqId())));
            }
        });
    }
};

}  // namespace

TEST_F(RemoteEventClientSyncTest, AnsweredRequestReturnsTheResponseThatAlsoReachesTheCallback) {
    answerRequests();
    ClientPtr client = connectedClient("DataProxy");
    ryn::EventPtr response;
    ASSERT_EQ(0, client->sendRemoteEventSync(loginRequest("req-1"), LOGIN_RSP_ID, response, 5000));
    ASSERT_TRUE(response);
    EXPECT_EQ(LOGIN_RSP_ID, response->getEventId());
    EXPECT_EQ("req-1", response->getReqId());

    // The response also reaches the event callback. `waitFor` evaluates its predicate under the
    // fixture's mutex, so reading `_events` directly is guarded.
    ASSERT_TRUE(waitFor([&] { return !_events.empty(); }));
    EXPECT_EQ(response.get(), events().front().get());  // that very event
    ASSERT_TRUE(waitForFramesAfterMarker(3));
    EXPECT_EQ((std::vector<std::string>{SUBSCRIBED, "event 123 req=req-1", UNSUBSCRIBED}), framesAfterMarker());
}

TEST_F(RemoteEventClientSyncTest, LoginClientWithoutCallbacksIsAnswered) {
    answerRequests();
    auto client = std::make_shared<RemoteEventClient>();
    // Built directly rather than by `startClient`: it has no callbacks and is not in the fixture's
    // list, so `TearDown` would not stop it. It is stopped by hand at the end.
    client->init("UserLogin", "user1", "127.0.0.1", _peer.port(), nullptr, nullptr, nullptr, false);
    client->setCloseFlag(false);
    ryn::EventPtr response;
    // Sent before the connect completes: the request waits in the connection's queue.
    EXPECT_EQ(0, client->sendRemoteEventSync(loginRequest("login"), LOGIN_RSP_ID, response, 3000));
    ASSERT_TRUE(response);
    EXPECT_EQ("login", response->getReqId());
    // The answered request leaves the close flag as it was set before the call.
    EXPECT_FALSE(client->getCloseFlag());
    client->stop();
}

TEST_F(RemoteEventClientSyncTest, UnansweredRequestTimesOutAndLeavesTheResponseHandleAlone) {
    ClientPtr client = connectedClient("DataProxy");
    // A sentinel of its own. If the timed-out call assigned anything to the handle, even null, the
    // pointer comparison below would fail.
    const ryn::EventPtr sentinel = ryn::createEvent(ENGINE_HEART_BEAT_ID);
    ryn::EventPtr response = sentinel;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RemoteEventClient::SYNC_TIMED_OUT,
              client->sendRemoteEventSync(loginRequest("req-silent"), LOGIN_RSP_ID, response, 200));
    // The call waited out its whole timeout rather than returning early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(sentinel.get(), response.get());
    ASSERT_TRUE(waitForFramesAfterMarker(3));
    EXPECT_EQ((std::vector<std::string>{SUBSCRIBED, "event 123 req=req-silent", UNSUBSCRIBED}),
              framesAfterMarker());
}

TEST_F(RemoteEventClientSyncTest, TimeOutOfZeroOrLessStillSendsTheRequest) {
    ClientPtr client = connectedClient("DataProxy");
    // Ids become "t0" and "t-5". Each call times out, yet each still sends its subscription,
    // request and unsubscription.
    for (const int32_t timeoutMs : {0, -5}) {
        ryn::EventPtr response;
        EXPECT_EQ(RemoteEventClient::SYNC_TIMED_OUT,
                  client->sendRemoteEventSync(loginRequest("t" + std::to_string(timeoutMs)), LOGIN_RSP_ID,
                                              response, timeoutMs));
        EXPECT_FALSE(response);
    }
    // Two calls times three frames each gives the six frames, in call order.
    ASSERT_TRUE(waitForFramesAfterMarker(6));
    EXPECT_EQ((std::vector<std::string>{SUBSCRIBED, "event 123 req=t0", UNSUBSCRIBED, SUBSCRIBED,
                                        "event 123 req=t-5", UNSUBSCRIBED}),
              framesAfterMarker());
}

TEST_F(RemoteEventClientSyncTest, LateResponseReachesOnlyTheEventCallback) {
    setResponder([this](LoopbackPeer::ClientId client, const ryn::EventPtr& event) {
        if (!event || event->getEventId() != LOGIN_REQ_ID) return;
        const std::string body = eventBody(makeResponse(LOGIN_RSP_ID, event->getReqId()));
        // Only "slow" is answered late: 300 ms, six times the 50 ms timeout below. Every other
        // request is answered at once.
        if (event->getReqId() == "slow") {
            // `body` and `client` are copied into the delayed action because it runs after the
            // responder has returned.
            _peer.after(300ms, [this, client, body] { _peer.sendFrame(client, body); });
        } else {
            _peer.sendFrame(client, body);
        }
    });
    ClientPtr client = connectedClient("DataProxy");
    ryn::EventPtr response;
    EXPECT_EQ(RemoteEventClient::SYNC_TIMED_OUT,
              client->sendRemoteEventSync(loginRequest("slow"), LOGIN_RSP_ID, response, 50));
    // The reply to the timed-out request still arrives as an ordinary event at the callback, while
    // the handle of the timed-out call stayed null.
    ASSERT_TRUE(waitFor([&] { return !_events.empty(); }));
    EXPECT_EQ("slow", events().front()->getReqId());
    EXPECT_FALSE(response);

    // The client still answers a new request normally after a timeout.
    EXPECT_EQ(0, client->sendRemoteEventSync(loginRequest("fast"), LOGIN_RSP_ID, response, 5000));
    ASSERT_TRUE(response);
    EXPECT_EQ("fast", response->getReqId());
}

TEST_F(RemoteEventClientSyncTest, ResponseWithAnotherRequestIdIsIgnored) {
    setResponder([this](LoopbackPeer::ClientId client, const ryn::EventPtr& event) {
        if (!event || event->getEventId() != LOGIN_REQ_ID) return;
        // A reply with a foreign id comes first and does not end the wait. The matching reply
        // follows 100 ms later.
        _peer.sendFrame(client, eventBody(makeResponse(LOGIN_RSP_ID, "someone-else")));
        // The request id is copied by init-capture because the delayed action runs after the
        // responder returns.
        _peer.after(100ms, [this, client, reqId = event->getReqId()] {
            _peer.sendFrame(client, eventBody(makeResponse(LOGIN_RSP_ID, reqId)));
        });
    });
    ClientPtr client = connectedClient("DataProxy");
    ryn::EventPtr response;
    ASSERT_EQ(0, client->sendRemoteEventSync(loginRequest("mine"), LOGIN_RSP_ID, response, 5000));
    EXPECT_EQ("mine", response->getReqId());
    // Both replies reach the callback in arrival order, the foreign one included.
    ASSERT_TRUE(waitFor([&] { return _events.size() >= 2; }));
    EXPECT_EQ("someone-else", events()[0]->getReqId());
    EXPECT_EQ("mine", events()[1]->getReqId());
}

TEST_F(RemoteEventClientSyncTest, PlainEventIsRefusedWithNothingSent) {
    ClientPtr client = connectedClient("DataProxy");
    ryn::EventPtr response;
    EXPECT_EQ(RemoteEventClient::SYNC_INVALID_REQUEST,
              client->sendRemoteEventSync(ryn::createEvent(ENGINE_HEART_BEAT_ID), LOGIN_RSP_ID, response, 1000));
    EXPECT_FALSE(response);
    // `markerIndex` finds the first marker, so the only frame after it must be this one. That
    // proves the refused call sent no subscription and no request.
    client->sendRemoteEvent(ryn::createEvent(ENGINE_HEART_BEAT_ID));  // a marker
    ASSERT_TRUE(waitForFramesAfterMarker(1));
    EXPECT_EQ((std::vector<std::string>{"event 1003 req="}), framesAfterMarker());
}

// A requester that keeps asking while another thread stops the client hears codes, never an
// exception, whichever side of the stop its send falls on; after the stop it hears 9998.
TEST_F(RemoteEventClientSyncTest, RequestsRacingAStopEndWithCodesAndAfterItWith9998) {
    ClientPtr client = connectedClient("DataProxy");
    std::atomic<int32_t> sent{0};
    auto requester = std::async(std::launch::async, [&] {
        ryn::EventPtr response;
        int32_t result = 0;
        // A 5 ms timeout keeps the calls short, so many fall on both sides of the stop. The loop
        // ends only on the post-stop code.
        while (result != RemoteEventClient::SYNC_INVALID_REQUEST) {
            result = client->sendRemoteEventSync(loginRequest("again"), LOGIN_RSP_ID, response, 5);
            sent.fetch_add(1);
        }
        return result;
    });
    // `sent` is not under the fixture mutex. The wait wakes on each frame the peer records, and
    // every request sends frames.
    ASSERT_TRUE(waitFor([&] { return sent.load() >= 3; }));
    client->stop();
    ASSERT_EQ(std::future_status::ready, requester.wait_for(60s));
    EXPECT_EQ(RemoteEventClient::SYNC_INVALID_REQUEST, requester.get());  // rethrows what escaped

    ryn::EventPtr response;
    EXPECT_EQ(RemoteEventClient::SYNC_INVALID_REQUEST,
              client->sendRemoteEventSync(loginRequest("late"), LOGIN_RSP_ID, response, 1000));
    EXPECT_FALSE(response);
}

TEST_F(RemoteEventClientSyncTest, RequestPendingAcrossAReconnectTimesOutWithItsSubscriptionRestored) {
    // The peer drops the connection instead of answering.
    setResponder([this](LoopbackPeer::ClientId client, const ryn::EventPtr& event) {
        // The peer drops the connection instead of answering, so the client goes through a
        // disconnect and a reconnect while the request waits.
        if (event && event->getEventId() == LOGIN_REQ_ID) _peer.resetClient(client);
    });
    ClientPtr client = connectedClient("DataProxy");
    const LoopbackPeer::ClientId first = acceptedClient(1);
    ryn::EventPtr response;
    EXPECT_EQ(RemoteEventClient::SYNC_TIMED_OUT,
              client->sendRemoteEventSync(loginRequest("lost"), LOGIN_RSP_ID, response, 1500));
    EXPECT_FALSE(response);
    // The states are: first connect, drop, reconnect. The fixture's 100 ms reconnect interval
    // keeps the reconnect well inside the 1500 ms wait.
    ASSERT_TRUE(waitForStates(3));
    const std::vector<bool> connectionStates = states();
    ASSERT_GE(connectionStates.size(), 3u);
    EXPECT_EQ((std::vector<bool>{true, false, true}), std::vector<bool>(connectionStates.begin(), connectionStates.begin() + 3));

    const LoopbackPeer::ClientId second = acceptedClient(2);
    ASSERT_NE(first, second);
    // Counts, under the fixture mutex, the frames on the second connection until its three have
    // arrived.
    ASSERT_TRUE(waitFor([&] {
        std::size_t count = 0;
        for (const PeerFrame& frame : _peerFrames) count += frame.client == second;
        return count >= 3;
    }));
    // The subscription was restored while the request waited; the request was not sent again.
    EXPECT_EQ((std::vector<std::string>{SUBSCRIBED, "attach user1", UNSUBSCRIBED}), framesOf(second));
}

TEST_F(RemoteEventClientSyncTest, StopEndsAWaitingRequestAtOnceWithTheTimeOut) {
    ClientPtr client = connectedClient("DataProxy");
    // Returns only once the request and its subscription are out, so the stop finds the request
    // waiting.
    std::future<int32_t> pending = pendingRequest(client, "pending");
    client->stop();
    // No response can come after the stop: only a request left to wait out its deadline would
    // still be pending after half of it.
    ASSERT_EQ(std::future_status::ready, pending.wait_for(std::chrono::milliseconds(kLongTimeOutMs / 2)));
    EXPECT_EQ(RemoteEventClient::SYNC_TIMED_OUT, pending.get());
}

// An owner that ends one wait of its own (an exit request ends the preparation's fetch) keeps
// the client: that request ends unanswered at once; one abandoned before it was sent is not sent
// at all, so that no reply can answer it; every other request is answered as usual.
TEST_F(RemoteEventClientSyncTest, AnAbandonedRequestEndsAtOnceAndOthersAreAnswered) {
    ClientPtr client = connectedClient("DataProxy");
    std::future<int32_t> pending = pendingRequest(client, "pending");
    // Abandoned before any request carries this id; it is sent later below.
    client->abandonRequest("not-sent-yet");
    client->abandonRequest("pending");
    ASSERT_EQ(std::future_status::ready, pending.wait_for(std::chrono::milliseconds(kLongTimeOutMs / 2)));
    EXPECT_EQ(RemoteEventClient::SYNC_TIMED_OUT, pending.get());

    // Answering starts only now, so "pending" above never had a reply to end it.
    answerRequests();
    ryn::EventPtr response;
    EXPECT_EQ(RemoteEventClient::SYNC_TIMED_OUT,
              client->sendRemoteEventSync(loginRequest("not-sent-yet"), LOGIN_RSP_ID, response, kLongTimeOutMs));
    EXPECT_FALSE(response);
    ASSERT_EQ(0, client->sendRemoteEventSync(loginRequest("later"), LOGIN_RSP_ID, response, kLongTimeOutMs));
    EXPECT_EQ("later", response->getReqId());
    // Six frames: three each for "pending" and "later". "not-sent-yet" added neither a
    // subscription nor a request.
    ASSERT_TRUE(waitForFramesAfterMarker(6));
    EXPECT_EQ((std::vector<std::string>{SUBSCRIBED, "event 123 req=pending", UNSUBSCRIBED, SUBSCRIBED,
                                        "event 123 req=later", UNSUBSCRIBED}),
              framesAfterMarker());
}

TEST_F(RemoteEventClientSyncTest, OverlappingRequestsFromManyThreadsEachGetTheirOwnResponse) {
    answerRequests();
    ClientPtr client = connectedClient("DataProxy");
    constexpr int32_t threadCount = 6;
    constexpr int32_t requestsPerThread = 25;
    std::atomic<int32_t> matched{0};
    std::vector<std::thread> requesters;
    for (int32_t thread = 0; thread < threadCount; ++thread) {
        // `thread` is captured by value since the loop variable changes. Ids such as "0-0" through
        // "5-24" are distinct, so a reply crossing over to another waiter would fail the match.
        requesters.emplace_back([&, thread] {
            for (int32_t index = 0; index < requestsPerThread; ++index) {
                const std::string reqId = std::to_string(thread) + "-" + std::to_string(index);
                ryn::EventPtr response;
                // Short-circuit evaluation: the response is read only when the call returned 0.
                if (client->sendRemoteEventSync(loginRequest(reqId), LOGIN_RSP_ID, response, 5000) == 0 &&
                    response->getReqId() == reqId) {
                    ++matched;
                }
            }
        });
    }
    for (std::thread& requester : requesters) requester.join();
    // 6 threads times 25 requests gives 150 matches expected.
    EXPECT_EQ(threadCount * requestsPerThread, matched.load());
}

}  // namespace kolvex3test::remote_event_client_sync
