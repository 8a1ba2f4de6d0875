#pragma once
// A stand-in server on 127.0.0.1 for the transport's tests: it listens on a port of its own,
// serves every client on one thread of its own, cuts length-prefixed frames out of what clients
// send, records every frame body in arrival order and runs a test-supplied handler on each.
//
// Tests script its side of the conversation: frames or raw bytes to the clients (also one byte at
// a time, or after a delay), a graceful close (it reads everything the client still sends before
// closing, so the client sees an orderly close and not a reset), a reset, and the states a server
// can be in: not reading (so the client's send queue fills), refusing connections (listener
// closed, port still held), and leaving connects hanging (backlog full, nothing accepted).
//
// Handlers and timed actions run on the peer's thread; the public calls may be made from any
// thread, including from inside a handler.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/net/TC_NetWorkBuffer.h"

namespace kolvex3test {

class LoopbackPeer {
public:
    using ClientId = uint64_t;
    // Called on the peer's thread with the sending client and one frame body.
    using FrameHandler = std::function<void(ClientId client, const std::string& body)>;

    // Listens on 127.0.0.1 with a port chosen by the system, and starts the peer's thread.
    LoopbackPeer();
    ~LoopbackPeer();

    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t port() const { return _port.load(); }

    void setFrameHandler(FrameHandler handler);

    // --- What the peer has seen ---
    std::vector<std::string> receivedFrames() const;
    std::size_t receivedFrameCount() const;
    // Connections accepted since the start, and those still open.
    int32_t acceptedCount() const;
    int32_t openClientCount() const;
    // The client accepted last, 0 before any.
    ClientId latestClient() const;
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForAccepted(int32_t count, std::chrono::milliseconds timeout) const;
    bool waitForOpenClients(int32_t count, std::chrono::milliseconds timeout) const;

    // --- Talking to clients (client 0 means every open client, including the connections that
    // wait in the listener's queue when the action runs: they are accepted first) ---
    // Length prefix (counting itself, big-endian) followed by the body.
    static std::string frame(const std::string& body);
    void sendFrame(ClientId client, const std::string& body);
    void sendRaw(ClientId client, const std::string& bytes);
    // Like sendRaw, with the bytes made by `make` on the peer's thread right before their write,
    // so that what they carry (such as a send time) belongs to the moment they go out.
    void sendMadeAtWrite(ClientId client, std::function<std::string()> make);
    // One byte per write with a pause between writes.
    void sendBytewise(ClientId client, const std::string& bytes, std::chrono::milliseconds pause);
    // Runs `action` on the peer's thread once `delay` has passed.
    void after(std::chrono::milliseconds delay, std::function<void()> action);
    // Returns once the peer's thread has run every action posted before the call (server state
    // changes such as refuseConnections take effect on that thread) and has accepted every
    // connection already waiting in its listener's queue (acceptedCount counts them).
    void settle();
    // Orderly close: stops sending, reads what the client still sends, closes on its close.
    void closeClient(ClientId client);
    // Abortive close: the client's next operation sees a connection reset.
    void resetClient(ClientId client);

    // --- Server states ---
    void stopReading();
    void resumeReading();
    // Closes the listener: connects are refused until acceptConnections. The port stays held
    // (bound, not listening), so that no other process can listen on it in the meantime.
    void refuseConnections();
    // Listens again on the same port.
    void acceptConnections();
    // Replaces the listener by one whose backlog is full and that never accepts, so a connect
    // neither completes nor is refused.
    void hangConnections();

private:
    struct Client {
        int fd = -1;
        sdkzif::TC_NetWorkBuffer input;
        std::string output;
        std::size_t outputOffset = 0;
        bool closing = false;  // our side is shut down; waiting for the client's close
    };
    struct TimedAction {
        std::chrono::steady_clock::time_point due;
        std::function<void()> action;
    };

    void post(std::function<void()> action);
    void run();
    void runPostedActions();
    void runDueActions();
    int32_t nextPollTimeoutMs() const;
    void openListener(int32_t backlog);
    void closeListener();
    void holdPort();
    void releasePort();
    void acceptAll();
    // Accepts the connections whose handshake is complete now, not at the next poll (unless the
    // listener is closed or left hanging).
    void acceptPending();
    void readFrom(ClientId id);
    void flush(ClientId id);
    void dropClient(ClientId id);
    void forEachTarget(ClientId client, const std::function<void(ClientId)>& action);
    void queueOutput(ClientId id, const std::string& bytes);
    void writeBytewise(ClientId id, std::string bytes, std::chrono::milliseconds pause);

    std::atomic<uint16_t> _port{0};  // the same after a re-listen, written by the peer thread
    int _listenFd = -1;
    int _portHolderFd = -1;  // holds the port while connections are refused
    bool _accepting = true;
    bool _reading = true;
    std::vector<int> _backlogFillers;  // connected sockets that keep a hanging listener's backlog full
    int _wakeFd = -1;
    std::map<ClientId, Client> _clients;  // peer thread only
    ClientId _nextClientId = 1;
    std::vector<TimedAction> _timedActions;  // peer thread only

    mutable std::mutex _mutex;  // guards what follows
    mutable std::condition_variable _changed;
    std::deque<std::function<void()>> _posted;
    std::vector<std::string> _frames;
    FrameHandler _handler;
    int32_t _acceptedCount = 0;
    int32_t _openClientCount = 0;
    ClientId _latestClient = 0;
    bool _stop = false;

    std::thread _thread;
};

}  // namespace kolvex3test
