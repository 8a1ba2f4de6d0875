#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "util/TC_AutoPtr.h"
#include "util/TC_HandleBase.h"
#include "util/net/TC_EndPoint.h"
#include "util/net/TC_NetWorkBuffer.h"
#include "util/net/TC_PollerEvent.h"
#include "util/net/TC_Socket.h"

namespace sdkzif {

class TC_SocketAsyncCore;

// One non-blocking client connection served by the I/O thread of TC_SocketAsyncCore: a send
// queue, a receive buffer, a protocol parser that cuts whole packets out of it, and a callback
// through which the owner learns of packets, connects, closes and failures.
//
// Owners call connect, reconnect, send and the getters from any thread; everything else runs on
// the I/O thread, which also makes every callback. A connection that closes for any reason is
// connected again by the core's reconnect sweep until it is removed from the core.
class TC_SocketAsync : public TC_HandleBase {
public:
    // What the owner hears; every call is made on the I/O thread.
    class RequestCallback : public TC_HandleBase {
    public:
        ~RequestCallback() override = default;
        // One complete packet, as the parser cut it.
        virtual void onSucc(const std::string& packet) = 0;
        // A failure: one of the FailureCode values and its text.
        virtual void onFailed(int32_t code, const std::string& text) = 0;
        virtual void onConnected() = 0;
        // The connection's descriptor was closed.
        virtual void onClose() = 0;
    };
    using RequestCallbackPtr = TC_AutoPtr<RequestCallback>;
    using ProtocolParser = std::function<TC_NetWorkBuffer::PACKET_TYPE(TC_NetWorkBuffer&, std::string&)>;

    enum State : int32_t {
        STATE_CLOSED = 1,      // no descriptor, or one not yet connecting
        STATE_CONNECTING = 2,  // a non-blocking connect is in progress
        STATE_CONNECTED = 3,
    };

    enum FailureCode : int32_t {
        FAILED_IO = 1,             // receive or send error, or an error event while connected
        FAILED_CONNECT = 2,        // connect refused, resolution failure, error event while connecting
        FAILED_PROTOCOL = 3,       // the parser reported an invalid packet or threw
        FAILED_PEER_CLOSED = 4,    // the peer closed the connection
        FAILED_CONNECT_TIMEOUT = 5,
    };

    // Most items a send queue may hold at a send attempt before it is emptied.
    static constexpr uint64_t SEND_QUEUE_LIMIT = 100000;
    // Receive calls of one readable event before other connections get their turn.
    static constexpr int64_t MAX_READS_PER_EVENT = 50;
    static constexpr std::size_t RECEIVE_SLICE_SIZE = 8192;
    // Most queued items, and about the most bytes, that one gathered write hands the system;
    // an item larger than the byte bound still goes out whole.
    static constexpr std::size_t MAX_GATHERED_ITEMS = 64;
    static constexpr std::size_t MAX_GATHERED_BYTES = 256 * 1024;

    // Made by TC_SocketAsyncCore::createSocketAsync, which assigns the id; starts the core.
    TC_SocketAsync(TC_SocketAsyncCore* core, const TC_EndPoint& endpoint, const RequestCallbackPtr& callback,
                   ProtocolParser parser, int32_t id);
    ~TC_SocketAsync() override;

    TC_SocketAsync(const TC_SocketAsync&) = delete;
    TC_SocketAsync& operator=(const TC_SocketAsync&) = delete;

    // --- For owners, any thread ---
    void connect();
    // Closes the connection (with its callbacks) and connects again.
    void reconnect();
    // Queues the bytes and asks the I/O thread to send them, or to connect when not connected.
    // `atFront` puts them ahead of everything still queued; items the I/O thread has already
    // taken into a gathered write go out first. Returns the queue drop count the bytes were
    // queued under (see getQueueDropCount).
    uint64_t send(const std::string& data, bool atFront = false);
    // Queues the bytes as send does, but only while the queue drop count is still `dropCount`:
    // bytes meant for the connection that count was read on never go out on a later one. False,
    // and nothing queued, once the count has moved on.
    bool sendUnderDropCount(const std::string& data, uint64_t dropCount);
    // How many times the send queue has been emptied without sending (every close, a failed
    // socket set-up, an overfull queue). Bytes queued under the current count go out on the
    // current connection, or on the next one when not connected: whatever could keep them from
    // the peer empties the queue and advances the count first. An owner's onConnected can thus
    // tell what is already on its way on the connection that has just come up.
    uint64_t getQueueDropCount();
    std::string getHost();
    int32_t getPort();
    bool isConnected() const { return _state.load() == STATE_CONNECTED; }
    RequestCallbackPtr getCallback() const { return _callback; }
    int32_t getId() const { return _id; }
    int32_t getState() const { return _state.load(); }

    // --- I/O thread only ---
    void doConnect();
    void doRecv();
    void doSend();
    void doClose();
    void doFailed(int32_t code, const std::string& text);
    void processEvent(const TC_PollerEvent& event);
    void parsePackets();
    void setState(int32_t state) { _state.store(state); }
    int getFd() const { return _socket.getfd(); }
    bool hasDescriptor() const { return _socket.getfd() != -1; }
    // The poller's user word of this connection: the connection tag and the id.
    uint64_t getUserWord() const;

    // Moves items from the front of the send queue to the items being written, up to the
    // gathering bounds; false when there is nothing to write.
    bool popSendItem();
    // Empties the send queue and advances the queue drop count; returns how many items were
    // dropped.
    std::size_t clearSendQueue();
    // The system's text of the calling thread's last socket error when there is one, else `text`.
    static std::string getFailureText(const std::string& text);

private:
    struct SendItem {
        std::string data;
        uint32_t offset = 0;  // bytes of data already sent
    };

    // Creates the socket and sets its options; raises when it cannot.
    void setUpSocket();
    // After a failure to create or configure the socket: back to closed, waiting for the sweep.
    void closeAfterFailedSetUp(const std::string& reason);
    // The connect completion check of a pending connect: true when it has just completed (the
    // core's onConnected has run), false when it has not completed or failed.
    bool completeConnect();
    // Still open and registered with the core: a callback may have failed the connection or its
    // owner may have removed it, after which it gets no further callback.
    bool isStillServed() const;
    // Asks the poller to report the next writable moment (and pending input) again.
    void watchForOutput();
    // Writes the unsent bytes of the items being written with one gathered send call; the
    // system's result (bytes sent, or -1).
    int32_t writeSendingItems();
    // Drops the `sent` bytes just written from the front of the items being written.
    void consumeSentBytes(std::size_t sent);
    // Empties the items being written (on a close): a WARN line tells of one cut short; the
    // number of items not yet begun is returned.
    std::size_t dropSendingItems();
    std::size_t queuedCount();
    // Empties the send queue, with a WARN line giving the count when anything was dropped,
    // counting `alsoDropped` items dropped beside the queue.
    void dropSendQueue(const char* why, std::size_t alsoDropped = 0);
    // After bytes were queued: asks the I/O thread to send them, or to connect when not
    // connected (at most once per reconnect interval).
    void requestDelivery();

    TC_SocketAsyncCore* _core;
    std::mutex _sendQueueMutex;
    std::deque<SendItem> _sendQueue;
    uint64_t _queueDropCount = 0;  // guarded by _sendQueueMutex
    TC_NetWorkBuffer _receiveBuffer;
    // Items taken off the send queue and being written, oldest first; only the front one may be
    // partly sent. Gathering them into one send call keeps the bytes on the wire in queue order
    // while making one system call per batch instead of one per item. I/O thread only.
    std::deque<SendItem> _sendingItems;
    std::size_t _sendingBytes = 0;  // unsent bytes of _sendingItems
    const TC_EndPoint _endpoint;
    const RequestCallbackPtr _callback;
    const ProtocolParser _parser;
    TC_Socket _socket;
    const int32_t _id;
    std::atomic<int32_t> _state{STATE_CLOSED};
    // Steady-clock milliseconds of the last connect asked for by send; none yet at first.
    std::atomic<int64_t> _lastConnectRequestMs;
    int64_t _readsInThisEvent = 0;
};

using TC_SocketAsyncPtr = TC_AutoPtr<TC_SocketAsync>;

}  // namespace sdkzif
