#pragma once
// A remote event client against the loopback peer: the peer records every frame with the client
// connection it came on and runs the test's responder on it; the client's three callbacks are
// recorded so tests can wait for events, connection states and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "event/RemoteEventClient.h"
#include "peers/EventFrames.h"
#include "peers/LoopbackPeer.h"
#include "util/net/TC_SocketAsyncCore.h"

namespace kolvex3test {

using namespace std::chrono_literals;

class RemoteEventClientFixture : public ::testing::Test {
protected:
    using ClientPtr = std::shared_ptr<ryn::RemoteEventClient>;
    using Responder = std::function<void(LoopbackPeer::ClientId client, const ryn::EventPtr& event)>;

    struct PeerFrame {
        LoopbackPeer::ClientId client;
        std::string text;  // describeEventBody
    };

    static constexpr std::chrono::milliseconds WAIT{5000};
    static constexpr int32_t MARKER_EVENT_ID = 1003;
    static constexpr const char* MARKER_TEXT = "event 1003 req=";

    void SetUp() override {
        ryn::initEventNamesAndErrorMessages();
        sdkzif::TC_SocketAsyncCore::getInstance()->setReconnectInterval(100);
        _peer.setFrameHandler([this](LoopbackPeer::ClientId client, const std::string& body) {
            onPeerFrame(client, body);
        });
    }

    void TearDown() override {
        for (const ClientPtr& client : _clients) client->stop();
    }

    // A started client named `name` with user "user1" and the recording callbacks.
    ClientPtr startClient(const std::string& name, bool heartbeat,
                          int32_t heartBeatIntervalMs = ryn::RemoteEventClient::DEFAULT_HEART_BEAT_INTERVAL_MS) {
        auto client = std::make_shared<ryn::RemoteEventClient>();
        client->setHeartBeatIntervalMs(heartBeatIntervalMs);
        client->init(
            name, "user1", "127.0.0.1", _peer.port(),
            [this](const ryn::EventPtr& event) { record([&] { _events.push_back(event); }); },
            [this](bool connected) {
                if (_onState) _onState(connected);
                record([&] { _states.push_back(connected); });
            },
            [this](int32_t code, const std::string& text) { record([&] { _failures.emplace_back(code, text); }); },
            heartbeat);
        _clients.push_back(client);
        return client;
    }

    // startClient, then waits for the connect and for a marker event (1003) sent after it: every
    // initial attach lies before the marker. The first connect brings one or two attaches:
    // init's, and onConnected's when init had stored the user id by then.
    ClientPtr connectedClient(const std::string& name, bool heartbeat = false,
                              int32_t heartBeatIntervalMs = ryn::RemoteEventClient::DEFAULT_HEART_BEAT_INTERVAL_MS) {
        ClientPtr client = startClient(name, heartbeat, heartBeatIntervalMs);
        EXPECT_TRUE(waitForStates(1));
        client->sendRemoteEvent(ryn::createEvent(MARKER_EVENT_ID));
        EXPECT_TRUE(waitFor([&] { return markerIndex() < _peerFrames.size(); }));
        return client;
    }

    // The frame texts after the marker of connectedClient.
    std::vector<std::string> framesAfterMarker() {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string> texts;
        for (std::size_t index = markerIndex() + 1; index < _peerFrames.size(); ++index) {
            texts.push_back(_peerFrames[index].text);
        }
        return texts;
    }
    // The frame texts up to the marker of connectedClient.
    std::vector<std::string> framesBeforeMarker() {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<std::string> texts;
        for (std::size_t index = 0; index < markerIndex() && index < _peerFrames.size(); ++index) {
            texts.push_back(_peerFrames[index].text);
        }
        return texts;
    }
    bool waitForFramesAfterMarker(std::size_t count) {
        return waitFor([&] {
            const std::size_t marker = markerIndex();
            return marker < _peerFrames.size() && _peerFrames.size() - marker - 1 >= count;
        });
    }

    // The peer's connection accepted as the count-th since the start (waiting for it).
    LoopbackPeer::ClientId acceptedClient(int32_t count) {
        EXPECT_TRUE(_peer.waitForAccepted(count, WAIT));
        return _peer.latestClient();
    }

    // Returns once the peer's thread has run every action posted before (server state changes
    // such as refuseConnections take effect on that thread).
    void settlePeer() { _peer.settle(); }

    // Runs on the peer's thread for every frame a client sends.
    void setResponder(Responder responder) {
        std::lock_guard<std::mutex> lock(_mutex);
        _responder = std::move(responder);
    }
    // Runs on the I/O thread at every connection-state call, before it is recorded; set it before
    // the client starts.
    void setOnState(std::function<void(bool)> onState) { _onState = std::move(onState); }

    // Waits until the predicate holds over the recorded data (checked under the fixture's mutex).
    bool waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = WAIT) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, timeout, predicate);
    }
    bool waitForStates(std::size_t count) {
        return waitFor([&] { return _states.size() >= count; });
    }
    bool waitForPeerFrames(std::size_t count) {
        return waitFor([&] { return _peerFrames.size() >= count; });
    }

    std::vector<PeerFrame> peerFrames() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _peerFrames;
    }
    // The texts of the frames that came on one connection of the peer.
    std::vector<std::string> framesOf(LoopbackPeer::ClientId client) {
        std::vector<std::string> texts;
        for (const PeerFrame& frame : peerFrames()) {
            if (frame.client == client) texts.push_back(frame.text);
        }
        return texts;
    }
    std::vector<std::string> frameTexts() {
        std::vector<std::string> texts;
        for (const PeerFrame& frame : peerFrames()) texts.push_back(frame.text);
        return texts;
    }
    std::vector<ryn::EventPtr> events() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _events;
    }
    std::vector<bool> states() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _states;
    }
    std::vector<std::pair<int32_t, std::string>> failures() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _failures;
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<ryn::EventPtr> _events;
    std::vector<bool> _states;
    std::vector<std::pair<int32_t, std::string>> _failures;
    std::vector<PeerFrame> _peerFrames;

private:
    // The index of the first marker frame, or the frame count; _mutex is held.
    std::size_t markerIndex() const {
        for (std::size_t index = 0; index < _peerFrames.size(); ++index) {
            if (_peerFrames[index].text == MARKER_TEXT) return index;
        }
        return _peerFrames.size();
    }

    void record(const std::function<void()>& change) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            change();
        }
        _changed.notify_all();
    }

    void onPeerFrame(LoopbackPeer::ClientId client, const std::string& body) {
        Responder responder;
        record([&] {
            _peerFrames.push_back(PeerFrame{client, describeEventBody(body)});
            responder = _responder;
        });
        if (responder) responder(client, decodeEventBody(body));
    }

    Responder _responder;
    std::function<void(bool)> _onState;
    std::vector<ClientPtr> _clients;

protected:
    // Last, so it goes first: its thread calls into the members above until it ends.
    LoopbackPeer _peer;
};

}  // namespace kolvex3test
