// The loopback peer's actions on every client (client 0) reach every connection its listener
// holds when the action runs, also one whose handshake is complete but that the peer's thread has
// not accepted yet: a client that sees its connect complete and is then sent to "every client"
// must get what was sent.
#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "peers/LoopbackPeer.h"
#include "util/net/TC_Socket.h"

namespace kolvex3test {
namespace LoopbackPeerBroadcast {

using namespace std::chrono_literals;

constexpr auto WAIT = 5s;
constexpr std::size_t LENGTH_PREFIX = 4;

// A blocking client of the peer that reports what comes to it: a whole frame's body, "closed"
// (orderly close), "reset" (connection reset), or "" when nothing whole came within the bound.
class RawClient {
public:
    explicit RawClient(uint16_t port) {
        _socket.createSocket();
        EXPECT_EQ(0, _socket.connect("127.0.0.1", port));
    }

    void send(const std::string& bytes) {
        EXPECT_EQ(static_cast<int32_t>(bytes.size()), _socket.send(bytes.data(), static_cast<int32_t>(bytes.size())));
    }

    std::string next(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!frameComplete()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{_socket.getfd(), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return "";
            char chunk[4096];
            const int32_t received = _socket.recv(chunk, sizeof(chunk));
            if (received == 0) return "closed";
            if (received < 0) return errno == ECONNRESET ? "reset" : "recv failed";
            _input.append(chunk, static_cast<std::size_t>(received));
        }
        const std::string body = _input.substr(LENGTH_PREFIX, frameLength() - LENGTH_PREFIX);
        _input.erase(0, frameLength());
        return body;
    }

private:
    std::size_t frameLength() const {
        std::size_t length = 0;
        for (std::size_t i = 0; i < LENGTH_PREFIX; ++i) length = length << 8 | static_cast<uint8_t>(_input[i]);
        return length;
    }
    bool frameComplete() const { return _input.size() >= LENGTH_PREFIX && _input.size() >= frameLength(); }

    sdkzif::TC_Socket _socket;
    std::string _input;
};

// Holds the peer's thread inside a frame handler until opened.
class Gate {
public:
    void waitOpen() {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [&] { return _open; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

    // Opens the gate when it goes out of scope: declared after the peer, it lets the peer's
    // thread leave the handler before the peer joins it, also when an assertion ends the case early.
    class OpenOnExit {
    public:
        explicit OpenOnExit(Gate& gate) : _gate(gate) {}
        OpenOnExit(const OpenOnExit&) = delete;
        OpenOnExit& operator=(const OpenOnExit&) = delete;
        ~OpenOnExit() { _gate.open(); }

    private:
        Gate& _gate;
    };

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
};

struct BroadcastCase {
    const char* name;
    std::function<void(LoopbackPeer&)> act;
    const char* seen;  // what each client sees
};

const BroadcastCase CASES[] = {
    {"sendFrame", [](LoopbackPeer& peer) { peer.sendFrame(0, "to everyone"); }, "to everyone"},
    {"sendRaw", [](LoopbackPeer& peer) { peer.sendRaw(0, LoopbackPeer::frame("raw")); }, "raw"},
    {"sendMadeAtWrite", [](LoopbackPeer& peer) { peer.sendMadeAtWrite(0, [] { return LoopbackPeer::frame("made"); }); },
     "made"},
    {"sendBytewise", [](LoopbackPeer& peer) { peer.sendBytewise(0, LoopbackPeer::frame("bytes"), 1ms); }, "bytes"},
    {"closeClient", [](LoopbackPeer& peer) { peer.closeClient(0); }, "closed"},
    {"resetClient", [](LoopbackPeer& peer) { peer.resetClient(0); }, "reset"},
};

TEST(LoopbackPeerBroadcast, ReachesAConnectionStillWaitingInTheListenersQueue) {
    for (const BroadcastCase& broadcast : CASES) {
        SCOPED_TRACE(broadcast.name);
        Gate gate;  // outlives the peer, whose thread may wait on it
        LoopbackPeer peer;
        peer.setFrameHandler([&](LoopbackPeer::ClientId, const std::string& body) {
            if (body == "hold") gate.waitOpen();
        });
        const Gate::OpenOnExit openOnExit(gate);
        RawClient first(peer.port());
        first.send(LoopbackPeer::frame("hold"));
        // The frame is recorded right before its handler runs: the peer's thread stays in that
        // read until the gate opens, and runs the posted action right after it, before it polls
        // the listener again. The second connect completes in the system meanwhile.
        ASSERT_TRUE(peer.waitForFrames(1, WAIT));
        RawClient second(peer.port());
        broadcast.act(peer);
        gate.open();
        EXPECT_EQ(broadcast.seen, first.next(WAIT));
        EXPECT_EQ(broadcast.seen, second.next(WAIT));
        EXPECT_EQ(2, peer.acceptedCount());
    }
}

}  // namespace LoopbackPeerBroadcast
}  // namespace kolvex3test
