// The remote event client against the loopback peer: the first connect, subscriptions and their
// restoration after a reconnect, heartbeats, received events, forced reconnects, stop, sending
// from many threads, and the connection-state callback running without the connect lock.
#include "event/RemoteEventClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "event/RemoteEventClientFixture.h"
#include "records/ryn/EVHeartBeat.h"
#include "codec/TteWriter.h"
#include "support/WaitUntil.h"
#include "util/TC_AutoPtrNull_Exception.h"

using kolvex3test::eventBody;
using kolvex3test::LoopbackPeer;
using kolvex3test::makeResponse;
using ryn::RemoteEventClient;
using namespace std::chrono_literals;

namespace kolvex3test::remote_event_client {
namespace {

constexpr int32_t LOGIN_RSP_ID = 124;
constexpr int32_t QUOTE_REQ_ID = 161;
constexpr int32_t QUOTE_RSP_ID = 162;
constexpr int32_t KBAR_UPDATE_ID = 3202;
constexpr int32_t KBAR_SET_RSP_ID = 3204;
constexpr int32_t ENGINE_HEART_BEAT_ID = 1003;

// Holds the thread that looks up one event name, once, until opened: a reconnect's restoration
// looks up the name of every key it subscribes again, so the I/O thread can be kept inside it.
// The process's name converters are installed again when the gate goes.
class NameLookupGate {
public:
    explicit NameLookupGate(std::string name) : _state(std::make_shared<State>()) {
        _state->name = std::move(name);
        ryn::EventFactory::getInstance()->setNameConverters(
            &ryn::eventIdToName, [state = _state](const std::string& looked, int32_t& id) {
                state->holdOnce(looked);
                return ryn::eventNameToId(looked, id);
            });
    }
    ~NameLookupGate() {
        open();
        ryn::EventFactory::getInstance()->setNameConverters(&ryn::eventIdToName, &ryn::eventNameToId);
    }
    NameLookupGate(const NameLookupGate&) = delete;
    NameLookupGate& operator=(const NameLookupGate&) = delete;

    // The next look-up of the name waits.
    void arm() { _state->change([](State& state) { state.armed = true; }); }
    // Whether a look-up is waiting within the limit.
    bool waitUntilHeld(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(_state->mutex);
        return _state->changed.wait_for(lock, limit, [this] { return _state->held; });
    }
    void open() { _state->change([](State& state) { state.opened = true; }); }

private:
    // Shared with the converter, which another thread may still run while the gate goes.
    struct State {
        std::string name;
        std::mutex mutex;
        std::condition_variable changed;
        bool armed = false;
        bool held = false;
        bool opened = false;

        void change(const std::function<void(State&)>& step) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                step(*this);
            }
            changed.notify_all();
        }
        void holdOnce(const std::string& looked) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!armed || looked != name) return;
            armed = false;
            held = true;
            changed.notify_all();
            changed.wait(lock, [this] { return opened; });
        }
    };
    std::shared_ptr<State> _state;
};

class RemoteEventClientTest : public kolvex3test::RemoteEventClientFixture {
protected:
    // The frames of one connection that start with "heartbeat".
    std::vector<std::string> heartbeatsOf(LoopbackPeer::ClientId client) {
        std::vector<std::string> beats;
        for (const std::string& text : framesOf(client)) {
            if (text.rfind("heartbeat", 0) == 0) beats.push_back(text);
        }
        return beats;
    }

    bool waitForHeartbeats(LoopbackPeer::ClientId client, std::size_t count) {
        return waitFor([&] {
            std::size_t beats = 0;
            for (const PeerFrame& frame : _peerFrames) {
                if (frame.client == client && frame.text.rfind("heartbeat", 0) == 0) ++beats;
            }
            return beats >= count;
        });
    }

    static std::vector<std::string> withoutHeartbeats(const std::vector<std::string>& texts) {
        std::vector<std::string> kept;
        for (const std::string& text : texts) {
            if (text.rfind("heartbeat", 0) != 0) kept.push_back(text);
        }
        return kept;
    }

    static std::chrono::milliseconds elapsedSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
};

}  // namespace

TEST_F(RemoteEventClientTest, FirstConnectAnnouncesTheUserAndReportsConnected) {
    ClientPtr client = connectedClient("StrategyClient");
    // init's attach, and onConnected's (no subscription to restore) unless the connect completed
    // before init had stored the user id.
    const std::vector<std::string> initial = framesBeforeMarker();
    ASSERT_GE(initial.size(), 1u);
    ASSERT_LE(initial.size(), 2u);
    for (const std::string& text : initial) EXPECT_EQ("attach user1", text);
    EXPECT_EQ(std::vector<bool>{true}, states());
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ("127.0.0.1:" + std::to_string(_peer.port()), client->getEndpoint());
    EXPECT_EQ("StrategyClient", client->getName());
    EXPECT_TRUE(client->getCloseFlag());
}

TEST_F(RemoteEventClientTest, AfterAReconnectSubscriptionsInKeyOrderThenAttachesAndTheCountsRestart) {
    ClientPtr client = connectedClient("DataProxy", true, 300);
    const LoopbackPeer::ClientId first = acceptedClient(1);

    client->subscribe(KBAR_SET_RSP_ID, "b", "");
    client->subscribe(LOGIN_RSP_ID, "a", "r");
    client->subscribe(KBAR_UPDATE_ID, "", "");
    client->subscribe(KBAR_UPDATE_ID, "", "");  // sent again, kept once
    client->subscribe(QUOTE_REQ_ID, "x@y", "");  // sent, but its key cannot be restored
    client->subscribe(QUOTE_RSP_ID, "gone", "");
    client->unsubscribe(QUOTE_RSP_ID, "gone", "");
    client->attach("user0");
    ASSERT_TRUE(waitForFramesAfterMarker(8));
    EXPECT_EQ((std::vector<std::string>{
                  "subscribe EN_KBAR_SET_RSP tag=b res= on",
                  "subscribe EN_ACCOUNT_USER_ROUTER_RSP tag=a res=r on",
                  "subscribe EN_KBAR_UPDATE tag= res= on",
                  "subscribe EN_KBAR_UPDATE tag= res= on",
                  "subscribe EN_QUOTE_REQ tag=x@y res= on",
                  "subscribe EN_QUOTE_RSP tag=gone res= on",
                  "subscribe EN_QUOTE_RSP tag=gone res= off",
                  "attach user0",
              }),
              withoutHeartbeats(framesAfterMarker()));

    // Two events to the client, then a heartbeat that counts them with what was sent since the
    // connect: one or two attaches (see HeartbeatsComeOneIntervalAfterTheStartAndApart), the
    // marker, seven (un)subscriptions, one attach and the heartbeats before it.
    _peer.sendFrame(first, eventBody(makeResponse(LOGIN_RSP_ID, "r1")));
    _peer.sendFrame(first, eventBody(makeResponse(LOGIN_RSP_ID, "r2")));
    ASSERT_TRUE(waitFor([&] { return _events.size() >= 2; }));
    const std::size_t earlierBeats = heartbeatsOf(first).size();
    ASSERT_TRUE(waitForHeartbeats(first, earlierBeats + 1));
    const std::string beat = heartbeatsOf(first)[earlierBeats];
    EXPECT_TRUE(beat == "heartbeat " + std::to_string(10 + earlierBeats) + "/2" ||
                beat == "heartbeat " + std::to_string(11 + earlierBeats) + "/2")
        << beat;

    _peer.closeClient(first);
    ASSERT_TRUE(waitForStates(3));
    EXPECT_EQ((std::vector<bool>{true, false, true}), states());
    const LoopbackPeer::ClientId second = acceptedClient(2);
    ASSERT_NE(first, second);
    ASSERT_TRUE(waitForHeartbeats(second, 2));
    const std::vector<std::string> secondFrames = framesOf(second);
    EXPECT_EQ((std::vector<std::string>{
                  "subscribe EN_ACCOUNT_USER_ROUTER_RSP tag=a res=r on",
                  "subscribe EN_KBAR_SET_RSP tag=b res= on",
                  "subscribe EN_KBAR_UPDATE tag= res= on",
                  "attach user0",
                  "attach user1",
                  "heartbeat 5/0",
                  "heartbeat 6/0",
              }),
              std::vector<std::string>(secondFrames.begin(), secondFrames.begin() + 7));

    // The peer's orderly close reached the owner as a close, then as failure 4.
    ASSERT_FALSE(failures().empty());
    EXPECT_EQ(4, failures().front().first);
    EXPECT_EQ(" client on failed!127.0.0.1:" + std::to_string(_peer.port()), failures().front().second);
}

TEST_F(RemoteEventClientTest, NoHeartbeatGoesOutOnANewConnectionBeforeItsSubscriptionsAndAttaches) {
    // A beat every millisecond, and many keys to restore: a heartbeat thread that did not wait for
    // the restoration would send beats in the midst of it.
    constexpr int32_t keyCount = 300;
    ClientPtr client = connectedClient("DataProxy", true, 1);
    const LoopbackPeer::ClientId first = acceptedClient(1);
    for (int32_t key = 0; key < keyCount; ++key) client->subscribe(KBAR_UPDATE_ID, "k" + std::to_string(key), "");
    ASSERT_TRUE(waitForFramesAfterMarker(keyCount));

    _peer.closeClient(first);
    const LoopbackPeer::ClientId second = acceptedClient(2);
    ASSERT_TRUE(waitForHeartbeats(second, 1));
    const std::vector<std::string> frames = framesOf(second);
    const auto firstBeat = std::find_if(frames.begin(), frames.end(), [](const std::string& text) {
        return text.rfind("heartbeat ", 0) == 0;
    });
    // Every key and the attach came before the first beat, which counts what went out before it.
    const std::vector<std::string> beforeBeat(frames.begin(), firstBeat);
    ASSERT_EQ(static_cast<std::size_t>(keyCount + 1), beforeBeat.size());
    EXPECT_EQ("attach user1", beforeBeat.back());
    EXPECT_EQ("heartbeat " + std::to_string(keyCount + 1) + "/0", *firstBeat);
}

// A subscription made while the connection comes up lands before or after the connection's
// re-subscription of every key; either way the server hears each key once on that connection
// (a server that counts subscriptions would otherwise push everything twice). Each round is a
// new client, so the subscriptions fall at different moments of its connect.
TEST_F(RemoteEventClientTest, SubscriptionsMadeWhileTheConnectionComesUpReachTheServerOnce) {
    const std::vector<std::string> subscribed{
        "subscribe EN_KBAR_SET_RSP tag=b res= on",
        "subscribe EN_KBAR_UPDATE tag=a res= on",
        "subscribe EN_QUOTE_RSP tag=c res=r on",
    };
    constexpr int32_t rounds = 30;
    for (int32_t round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ClientPtr client = startClient("BarClient", false);
        client->subscribe(KBAR_UPDATE_ID, "a", "");
        std::this_thread::yield();
        client->subscribe(KBAR_SET_RSP_ID, "b", "");
        std::this_thread::sleep_for(std::chrono::microseconds(100 * round));
        client->subscribe(QUOTE_RSP_ID, "c", "r");
        // The connected state comes after the re-subscription: the marker goes out behind it.
        ASSERT_TRUE(waitForStates(static_cast<std::size_t>(round)));
        const LoopbackPeer::ClientId connection = acceptedClient(round);
        client->sendRemoteEvent(ryn::createEvent(MARKER_EVENT_ID));
        ASSERT_TRUE(waitFor([&] {
            return std::any_of(_peerFrames.begin(), _peerFrames.end(), [&](const PeerFrame& frame) {
                return frame.client == connection && frame.text == MARKER_TEXT;
            });
        }));
        std::vector<std::string> subscriptions;
        for (const std::string& text : framesOf(connection)) {
            if (text.rfind("subscribe", 0) == 0) subscriptions.push_back(text);
        }
        std::sort(subscriptions.begin(), subscriptions.end());
        ASSERT_EQ(subscribed, subscriptions);
        client->stop();
    }
}

// A subscription queued while the server refuses connections is dropped with a failed connect,
// or goes out on the connect that succeeds: either way it reaches the server once.
TEST_F(RemoteEventClientTest, ASubscriptionQueuedWhileConnectsFailReachesTheServerOnce) {
    _peer.refuseConnections();
    settlePeer();
    ClientPtr client = startClient("DataProxy", false);
    ASSERT_TRUE(waitFor([&] { return !_failures.empty(); }));
    const std::size_t failuresBefore = failures().size();
    client->subscribe(KBAR_UPDATE_ID, "", "");
    // A connect after it fails too (the core retries every 100 ms), dropping what was queued.
    ASSERT_TRUE(waitFor([&] { return _failures.size() > failuresBefore; }));
    _peer.acceptConnections();
    settlePeer();
    ASSERT_TRUE(waitFor([&] { return std::find(_states.begin(), _states.end(), true) != _states.end(); }));
    const LoopbackPeer::ClientId connection = acceptedClient(1);
    client->sendRemoteEvent(ryn::createEvent(MARKER_EVENT_ID));
    ASSERT_TRUE(waitFor([&] { return !_peerFrames.empty() && _peerFrames.back().text == MARKER_TEXT; }));
    const std::vector<std::string> frames = framesOf(connection);
    EXPECT_EQ(1, std::count(frames.begin(), frames.end(), "subscribe EN_KBAR_UPDATE tag= res= on"));
}

TEST_F(RemoteEventClientTest, HeartbeatsComeOneIntervalAfterTheStartAndApart) {
    EXPECT_EQ(10000, RemoteEventClient().getHeartBeatIntervalMs());
    constexpr auto interval = 300ms;
    std::mutex timesMutex;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::vector<int64_t> sendTimesMs;  // stamped by the client right before each heartbeat goes out
    setResponder([&](LoopbackPeer::ClientId, const ryn::EventPtr& event) {
        if (event && event->getEventId() == RemoteEventClient::HEART_BEAT_EVENT_ID) {
            std::lock_guard<std::mutex> lock(timesMutex);
            arrivals.push_back(std::chrono::steady_clock::now());
            sendTimesMs.push_back(event->getEventInfo().sendTime);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    startClient("BarClient", true, static_cast<int32_t>(interval.count()));
    const LoopbackPeer::ClientId connection = acceptedClient(1);
    ASSERT_TRUE(waitForHeartbeats(connection, 2));
    {
        // The responder notes the times after the frame is recorded.
        std::unique_lock<std::mutex> lock(timesMutex);
        while (arrivals.size() < 2) {
            lock.unlock();
            std::this_thread::sleep_for(1ms);
            lock.lock();
        }
        // Load only delays a heartbeat: none arrives before its interval has passed, and each
        // wait starts after the previous heartbeat went out. The stamps are taken after the
        // waits, so the delivery's jitter does not shorten their distance; the millisecond
        // stamps of the wall clock may round it down by one.
        EXPECT_GE(arrivals[0] - start, interval);
        EXPECT_GE(sendTimesMs[1] - sendTimesMs[0], interval.count() - 1);
    }
    // Each heartbeat counts what was sent since the connect: the attaches counted after the
    // connect reset the counts (one or two, depending on how init and the connect interleave),
    // then the heartbeats before it.
    const std::vector<std::string> beats = heartbeatsOf(connection);
    EXPECT_TRUE(beats[0] == "heartbeat 1/0" || beats[0] == "heartbeat 2/0") << beats[0];
    EXPECT_EQ("heartbeat " + std::to_string(std::stoi(beats[0].substr(10)) + 1) + "/0", beats[1]);
}

TEST_F(RemoteEventClientTest, ClientsWithoutTheHeartbeatFlagNeverSendOne) {
    for (const char* name : {"StrategyClient", "UserLogin"}) {
        startClient(name, false, 20);
    }
    ASSERT_TRUE(waitForStates(2));
    // Each client's attach has arrived (on a loaded machine it may come well after the connect),
    // then fifteen heartbeat intervals pass.
    ASSERT_TRUE(waitForPeerFrames(2));
    std::this_thread::sleep_for(300ms);
    for (const std::string& text : frameTexts()) {
        EXPECT_EQ("attach user1", text);
    }
}

TEST_F(RemoteEventClientTest, ReceivedEventsReachTheCallbackAndUndecodablePacketsAreDropped) {
    connectedClient("StrategyClient");
    const LoopbackPeer::ClientId connection = acceptedClient(1);
    sdkzif::TteWriter unknownId;
    unknownId.write(int32_t{999999}, 0);
    const std::vector<char> unknownIdBody = unknownId.toBytes();
    testing::internal::CaptureStdout();
    _peer.sendFrame(connection, eventBody(makeResponse(LOGIN_RSP_ID, "one")));
    _peer.sendFrame(connection, std::string("\x7f\x01\x02", 3));  // not an event body
    _peer.sendFrame(connection, std::string(unknownIdBody.begin(), unknownIdBody.end()));  // no such event
    _peer.sendFrame(connection, eventBody(makeResponse(LOGIN_RSP_ID, "two")));
    const bool delivered = waitFor([&] { return _events.size() >= 2; });
    std::this_thread::sleep_for(100ms);
    const std::string logged = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(delivered);
    // Each undecodable packet is told of once, by the decoder.
    std::size_t decoderLines = 0;
    std::istringstream lines(logged);
    for (std::string line; std::getline(lines, line);) {
        decoderLines += line.find("makeRemoteEventFromBuffer") != std::string::npos;
        EXPECT_EQ(std::string::npos, line.find("RemoteEventClient::onSucc")) << line;
    }
    EXPECT_EQ(2u, decoderLines) << logged;
    ASSERT_EQ(2u, events().size());
    EXPECT_EQ("one", events()[0]->getReqId());
    EXPECT_EQ("two", events()[1]->getReqId());
    EXPECT_EQ(std::vector<bool>{true}, states());
}

TEST_F(RemoteEventClientTest, ForceReconnectActsOnlyOnAConnectedClient) {
    _peer.refuseConnections();
    settlePeer();
    ClientPtr client = startClient("BarClient", false);
    ASSERT_TRUE(waitFor([&] { return !_failures.empty(); }));
    client->forceReconnect();  // not connected: nothing
    _peer.acceptConnections();
    settlePeer();
    ASSERT_TRUE(waitFor([&] { return std::find(_states.begin(), _states.end(), true) != _states.end(); }));
    const std::vector<bool> connectingStates = states();
    EXPECT_EQ(1, std::count(connectingStates.begin(), connectingStates.end(), true));

    client->subscribe(KBAR_UPDATE_ID, "", "");
    const std::size_t statesBefore = states().size();
    client->forceReconnect();
    ASSERT_TRUE(waitForStates(statesBefore + 2));
    const std::vector<bool> allStates = states();
    EXPECT_EQ((std::vector<bool>{false, true}), std::vector<bool>(allStates.begin() + statesBefore, allStates.end()));
    const LoopbackPeer::ClientId second = acceptedClient(2);
    ASSERT_TRUE(waitFor([&] {
        std::size_t count = 0;
        for (const PeerFrame& frame : _peerFrames) count += frame.client == second;
        return count >= 2;
    }));
    EXPECT_EQ((std::vector<std::string>{"subscribe EN_KBAR_UPDATE tag= res= on", "attach user1"}), framesOf(second));
}

TEST_F(RemoteEventClientTest, StopEndsAHeartbeatWaitAtOnceAndSilencesTheClient) {
    ClientPtr client = startClient("DataProxy", true);
    ASSERT_TRUE(waitForStates(1));
    const LoopbackPeer::ClientId connection = acceptedClient(1);

    const auto start = std::chrono::steady_clock::now();
    client->stop();
    EXPECT_LT(elapsedSince(start), 5s);  // a stop that failed to wake it would wait out the 10 s beat

    client->stop();  // harmless
    EXPECT_THROW(client->isConnected(), sdkzif::TC_AutoPtrNull_Exception);
    EXPECT_THROW(client->sendRemoteEvent(ryn::createEvent(ENGINE_HEART_BEAT_ID)), sdkzif::TC_AutoPtrNull_Exception);
    EXPECT_THROW(client->subscribe(KBAR_UPDATE_ID, "", ""), sdkzif::TC_AutoPtrNull_Exception);
    EXPECT_NO_THROW(client->forceReconnect());

    // The connection is gone: the peer sees it close, and nothing reaches the owner any more.
    ASSERT_TRUE(_peer.waitForOpenClients(0, WAIT));
    _peer.sendFrame(connection, eventBody(makeResponse(LOGIN_RSP_ID, "late")));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(std::vector<bool>{true}, states());
}

// A stop while a reconnect restores the subscriptions: stop lets go of the client's handle to the
// connection before the connection leaves the I/O core, which waits for the callback to end. The
// restoration must finish on the handle it started with (before, its next send met a null handle
// and the error escaped to the I/O core), and the owner hears of no new connection.
TEST_F(RemoteEventClientTest, AStopDuringAReconnectsRestorationEndsItWithoutAnError) {
    NameLookupGate gate(ryn::EventFactory::getInstance()->idToName(KBAR_UPDATE_ID));
    ClientPtr client = connectedClient("BarClient");
    client->subscribe(KBAR_UPDATE_ID, "", "");
    gate.arm();
    ASSERT_TRUE(client->forceReconnect());
    ASSERT_TRUE(gate.waitUntilHeld(WAIT));  // the I/O thread is inside onConnected

    testing::internal::CaptureStderr();
    std::thread stopper([&] { client->stop(); });
    const bool released = waitUntil([&] {
        try {
            client->isConnected();
            return false;
        } catch (const sdkzif::TC_AutoPtrNull_Exception&) {
            return true;
        }
    });
    gate.open();
    stopper.join();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(released);
    EXPECT_EQ(std::string::npos, errors.find("null handle")) << errors;
    EXPECT_EQ((std::vector<bool>{true, false}), states());
}

// The destructor stops the client: the connection closes and no callback follows.
TEST_F(RemoteEventClientTest, AClientItsOwnerDropsStopsAndMakesNoCalls) {
    std::atomic<int32_t> calls{0};
    auto client = std::make_shared<RemoteEventClient>();
    client->init(
        "DataProxy", "user1", "127.0.0.1", _peer.port(), [&](const ryn::EventPtr&) { ++calls; },
        [&](bool) { ++calls; }, [&](int32_t, const std::string&) { ++calls; }, true);
    ASSERT_TRUE(_peer.waitForOpenClients(1, WAIT));
    ASSERT_TRUE(waitForPeerFrames(1));
    while (calls.load() == 0) std::this_thread::sleep_for(1ms);  // the connected state
    const int32_t callsBefore = calls.load();
    client.reset();
    ASSERT_TRUE(_peer.waitForOpenClients(0, WAIT));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(callsBefore, calls.load());
}

TEST_F(RemoteEventClientTest, ManyThreadsSendingAtOnceDeliverEveryEventIntactAndInThreadOrder) {
    constexpr int32_t threadCount = 8;
    constexpr int32_t eventsPerThread = 200;
    std::mutex seenMutex;
    std::map<int64_t, std::vector<int64_t>> seen;  // thread -> sequence numbers in arrival order
    setResponder([&](LoopbackPeer::ClientId, const ryn::EventPtr& event) {
        if (!event || event->getEventId() != ENGINE_HEART_BEAT_ID) return;
        const ryn::EVHeartBeat& payload = event->getObject<ryn::EVHeartBeat>();
        std::lock_guard<std::mutex> lock(seenMutex);
        seen[payload.sentCount].push_back(payload.recvCount);
    });
    ClientPtr client = startClient("StrategyClient", false);
    ASSERT_TRUE(waitForStates(1));

    std::vector<std::thread> senders;
    for (int32_t thread = 0; thread < threadCount; ++thread) {
        senders.emplace_back([&client, thread] {
            for (int32_t sequence = 0; sequence < eventsPerThread; ++sequence) {
                ryn::EventPtr event = ryn::createEvent(ENGINE_HEART_BEAT_ID);
                ryn::EVHeartBeat& payload = event->getObject<ryn::EVHeartBeat>();
                payload.sentCount = thread;
                payload.recvCount = sequence;
                client->sendRemoteEvent(event);
            }
        });
    }
    for (std::thread& sender : senders) sender.join();
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    std::unique_lock<std::mutex> lock(seenMutex);
    const auto received = [&] {
        std::size_t count = 0;
        for (const auto& entry : seen) count += entry.second.size();
        return count;
    };
    while (received() < static_cast<std::size_t>(threadCount * eventsPerThread) &&
           std::chrono::steady_clock::now() < deadline) {
        lock.unlock();
        std::this_thread::sleep_for(5ms);
        lock.lock();
    }
    ASSERT_EQ(static_cast<std::size_t>(threadCount), seen.size());
    for (const auto& [thread, sequences] : seen) {
        ASSERT_EQ(static_cast<std::size_t>(eventsPerThread), sequences.size()) << "thread " << thread;
        EXPECT_TRUE(std::is_sorted(sequences.begin(), sequences.end())) << "thread " << thread;
    }
}

// The owner's connection-state callback takes a lock of its own (like the bar-host client's
// timing lock), and the owner holds that lock while it subscribes. A reconnect meanwhile must
// not deadlock: the I/O thread calls back only after it has let go of the connect lock.
TEST_F(RemoteEventClientTest, ConnectionStateCallbackRunsWithoutTheConnectLock) {
    std::mutex ownerLock;
    std::atomic<int32_t> connectedCallbacks{0};
    setOnState([&](bool connected) {
        if (!connected) return;
        ++connectedCallbacks;
        std::lock_guard<std::mutex> lock(ownerLock);
    });
    ClientPtr client = startClient("BarClient", false);
    ASSERT_TRUE(waitForStates(1));

    std::promise<void> subscribed;
    std::thread owner([&] {
        std::lock_guard<std::mutex> lock(ownerLock);
        client->forceReconnect();
        // Wait until the I/O thread is inside the callback, blocked on the owner's lock...
        while (connectedCallbacks.load() < 2) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);
        // ...then subscribe while holding it.
        client->subscribe(KBAR_UPDATE_ID, "", "");
        subscribed.set_value();
    });
    if (subscribed.get_future().wait_for(WAIT) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: the I/O thread holds the connect lock while calling back\n");
        std::_Exit(1);
    }
    owner.join();
    ASSERT_TRUE(waitForStates(3));
    EXPECT_EQ((std::vector<bool>{true, false, true}), states());
}

}  // namespace kolvex3test::remote_event_client
