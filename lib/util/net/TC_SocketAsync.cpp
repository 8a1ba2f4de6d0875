#include "util/net/TC_SocketAsync.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <limits>
#include <utility>

#include "util/TC_Exception.h"
#include "util/SteadyClock.h"
#include "util/TC_Logger.h"
#include "util/net/TC_SocketAsyncCore.h"
#include "util/platform/SocketLastError.h"

namespace sdkzif {

namespace {

// No connect has been asked for by send yet: the first send on a closed connection connects.
constexpr int64_t NO_CONNECT_REQUEST_YET = std::numeric_limits<int64_t>::min();

}  // namespace

TC_SocketAsync::TC_SocketAsync(TC_SocketAsyncCore* core, const TC_EndPoint& endpoint,
                               const RequestCallbackPtr& callback, ProtocolParser parser, int32_t id)
    : _core(core),
      _endpoint(endpoint),
      _callback(callback),
      _parser(std::move(parser)),
      _id(id),
      _lastConnectRequestMs(NO_CONNECT_REQUEST_YET) {
    _core->start();
}

// The socket's own destructor closes a descriptor still open; no callback is made.
TC_SocketAsync::~TC_SocketAsync() = default;

void TC_SocketAsync::connect() { _core->postOperation(TC_SocketAsyncCore::OP_CONNECT, static_cast<uint32_t>(_id)); }

void TC_SocketAsync::reconnect() {
    _core->postOperation(TC_SocketAsyncCore::OP_RECONNECT, static_cast<uint32_t>(_id));
}

uint64_t TC_SocketAsync::send(const std::string& data, bool atFront) {
    if (data.empty()) {
        return getQueueDropCount();
    }
    uint64_t queuedUnder = 0;
    {
        std::lock_guard<std::mutex> lock(_sendQueueMutex);
        queuedUnder = _queueDropCount;
        if (atFront) {
            _sendQueue.push_front(SendItem{data, 0});
        } else {
            _sendQueue.push_back(SendItem{data, 0});
        }
    }
    requestDelivery();
    return queuedUnder;
}

bool TC_SocketAsync::sendUnderDropCount(const std::string& data, uint64_t dropCount) {
    {
        std::lock_guard<std::mutex> lock(_sendQueueMutex);
        if (_queueDropCount != dropCount) {
            return false;
        }
        _sendQueue.push_back(SendItem{data, 0});
    }
    requestDelivery();
    return true;
}

void TC_SocketAsync::requestDelivery() {
    if (isConnected()) {
        _core->postOperation(TC_SocketAsyncCore::OP_SEND, static_cast<uint32_t>(_id));
        return;
    }
    // Not connected: ask for a connect at most once per reconnect interval; the data waits in
    // the queue and goes out once the connect completes.
    const int64_t now = steadyNowMs();
    const int64_t last = _lastConnectRequestMs.load();
    if (last == NO_CONNECT_REQUEST_YET || now - last > _core->getReconnectInterval()) {
        _lastConnectRequestMs.store(now);
        _core->postOperation(TC_SocketAsyncCore::OP_CONNECT, static_cast<uint32_t>(_id));
    }
}

uint64_t TC_SocketAsync::getQueueDropCount() {
    std::lock_guard<std::mutex> lock(_sendQueueMutex);
    return _queueDropCount;
}

std::string TC_SocketAsync::getHost() {
    std::lock_guard<std::mutex> lock(_sendQueueMutex);
    return _endpoint.host;
}

int32_t TC_SocketAsync::getPort() {
    std::lock_guard<std::mutex> lock(_sendQueueMutex);
    return _endpoint.port;
}

bool TC_SocketAsync::isStillServed() const {
    return hasDescriptor() && _core->getConnection()->findSocket(_id);
}

uint64_t TC_SocketAsync::getUserWord() const {
    return (static_cast<uint64_t>(TC_SocketAsyncCore::CONNECTION_TAG) << 32) | static_cast<uint32_t>(_id);
}

void TC_SocketAsync::doConnect() {
    try {
        setUpSocket();
    } catch (const std::exception& e) {
        closeAfterFailedSetUp(e.what());
        return;
    }
    try {
        const int32_t result = _socket.connect(getHost(), static_cast<uint16_t>(getPort()));
        if (result < 0 && !TC_Socket::isWouldBlock()) {
            doFailed(FAILED_CONNECT, getFailureText("connect server error."));
            return;
        }
    } catch (const std::exception& e) {
        doFailed(FAILED_CONNECT, e.what());
        return;
    }
    _core->addConnecting(TC_SocketAsyncPtr(this));
}

void TC_SocketAsync::setUpSocket() {
    _socket.createSocket(SOCK_STREAM, AF_INET);
    _socket.setblock();
    _socket.setTcpNoDelay();
    _socket.setNoCloseWait();
    _socket.setKeepAlive();
}

void TC_SocketAsync::closeAfterFailedSetUp(const std::string& reason) {
    // Like a failed connect, the connection goes back to closed and waits for the reconnect
    // sweep; the owner is not called, as no connect was made.
    KLOG_ERROR("connection " << _id << " cannot set up its socket: " << reason);
    _socket.close();
    _receiveBuffer.clearChunks();
    const std::size_t unsent = dropSendingItems();
    _state.store(STATE_CLOSED);
    dropSendQueue("socket set-up failed", unsent);
    _core->getConnection()->addReconnect(TC_SocketAsyncPtr(this));
}

void TC_SocketAsync::processEvent(const TC_PollerEvent& event) {
    if (TC_Poller::isError(event)) {
        if (!hasDescriptor() || _state.load() != STATE_CONNECTED) {
            doFailed(FAILED_CONNECT, "connect error");
        } else {
            doFailed(FAILED_IO, "error event");
        }
        return;
    }
    if (TC_Poller::isReadable(event)) {
        doRecv();
    }
    if (TC_Poller::isWritable(event)) {
        doSend();
    }
}

void TC_SocketAsync::doRecv() {
    if (!hasDescriptor()) {
        return;
    }
    TC_SocketAsyncPtr self(this);
    _readsInThisEvent = 0;
    char slice[RECEIVE_SLICE_SIZE];
    for (;;) {
        const int32_t received = _socket.recv(slice, static_cast<int32_t>(RECEIVE_SLICE_SIZE), 0);
        ++_readsInThisEvent;
        if (received > 0) {
            _receiveBuffer.appendBytes(slice, static_cast<std::size_t>(received));
            // A short read has most likely emptied the socket, so what came is delivered at once;
            // but input is reported once per arrival, and a peer's close that arrived with these
            // bytes is only read by the next call: receiving goes on until the call would block.
            if (static_cast<std::size_t>(received) < RECEIVE_SLICE_SIZE ||
                _receiveBuffer.getTotalLength() > RECEIVE_SLICE_SIZE) {
                parsePackets();
                if (!isStillServed()) {
                    return;  // the packets failed the connection, or its owner removed it
                }
            }
            if (_readsInThisEvent < MAX_READS_PER_EVENT) {
                continue;
            }
            // Enough for this turn: have the poller report the connection again so that the
            // other connections are served in between.
            watchForOutput();
            parsePackets();
            return;
        }
        if (received == 0) {
            doFailed(FAILED_PEER_CLOSED, getFailureText("server close error."));
            return;
        }
        if (TC_Socket::isWouldBlock()) {
            parsePackets();
            return;
        }
        doFailed(FAILED_IO, getFailureText("recv error."));
        return;
    }
}

void TC_SocketAsync::parsePackets() {
    while (hasDescriptor() && !_receiveBuffer.isEmpty()) {
        std::string packet;
        TC_NetWorkBuffer::PACKET_TYPE result = TC_NetWorkBuffer::PACKET_INVALID;
        try {
            result = _parser(_receiveBuffer, packet);
        } catch (...) {
            result = TC_NetWorkBuffer::PACKET_INVALID;
        }
        if (result == TC_NetWorkBuffer::PACKET_COMPLETE) {
            if (_callback) {
                try {
                    _callback->onSucc(packet);
                } catch (...) {
                    // The owner's failure to handle one packet does not stop the stream.
                }
            }
            continue;
        }
        if (result == TC_NetWorkBuffer::PACKET_INCOMPLETE) {
            return;
        }
        doFailed(FAILED_PROTOCOL, getFailureText("protocol parse error."));
        return;
    }
}

void TC_SocketAsync::doSend() {
    if (!hasDescriptor()) {
        return;
    }
    TC_SocketAsyncPtr self(this);
    if (_state.load() == STATE_CONNECTING && !completeConnect()) {
        return;
    }
    for (;;) {
        if (!popSendItem()) {
            return;
        }
        const int32_t sent = writeSendingItems();
        const bool sendFailed = sent < 0 && !TC_Socket::isWouldBlock();
        if (sent > 0) {
            consumeSentBytes(static_cast<std::size_t>(sent));
        } else if (sent < 0 && !sendFailed) {
            watchForOutput();  // the next writable moment continues the queue
        }
        if (queuedCount() > SEND_QUEUE_LIMIT) {
            dropSendQueue("send queue over its limit");
            return;
        }
        if (sendFailed) {
            doFailed(FAILED_IO, getFailureText("send error."));
            return;
        }
        if (sent <= 0) {
            return;
        }
    }
}

int32_t TC_SocketAsync::writeSendingItems() {
    iovec pieces[MAX_GATHERED_ITEMS];
    int32_t count = 0;
    for (const SendItem& item : _sendingItems) {
        if (count == static_cast<int32_t>(MAX_GATHERED_ITEMS)) {
            break;
        }
        pieces[count].iov_base = const_cast<char*>(item.data.data()) + item.offset;
        pieces[count].iov_len = item.data.size() - item.offset;
        ++count;
    }
    return _socket.sendGathered(pieces, count);
}

void TC_SocketAsync::consumeSentBytes(std::size_t sent) {
    _sendingBytes -= sent;
    while (sent > 0) {
        SendItem& front = _sendingItems.front();
        const std::size_t rest = front.data.size() - front.offset;
        if (sent < rest) {
            front.offset += static_cast<uint32_t>(sent);
            return;
        }
        sent -= rest;
        _sendingItems.pop_front();
    }
}

std::size_t TC_SocketAsync::dropSendingItems() {
    if (!_sendingItems.empty() && _sendingItems.front().offset > 0) {
        const SendItem& cut = _sendingItems.front();
        KLOG_WARN("connection " << _id << " dropped a send cut short by the close after " << cut.offset << " of "
                                << cut.data.size() << " bytes");
        _sendingItems.pop_front();
    }
    const std::size_t unsent = _sendingItems.size();
    _sendingItems.clear();
    _sendingBytes = 0;
    return unsent;
}

std::size_t TC_SocketAsync::queuedCount() {
    std::lock_guard<std::mutex> lock(_sendQueueMutex);
    return _sendQueue.size();
}

bool TC_SocketAsync::completeConnect() {
    int32_t pendingError = 0;
    int32_t length = static_cast<int32_t>(sizeof(pendingError));
    if (_socket.getSockOpt(SO_ERROR, &pendingError, length, SOL_SOCKET) < 0 || pendingError != 0) {
        // Not connected: the failure arrives as an error event or as the connect time-out.
        return false;
    }
    _core->onConnected(TC_SocketAsyncPtr(this));
    return true;
}

void TC_SocketAsync::watchForOutput() {
    _core->getPoller().mod(_socket.getfd(), getUserWord(), POLLER_IN_AND_OUT);
}

bool TC_SocketAsync::popSendItem() {
    std::lock_guard<std::mutex> lock(_sendQueueMutex);
    while (!_sendQueue.empty() && _sendingItems.size() < MAX_GATHERED_ITEMS &&
           _sendingBytes < MAX_GATHERED_BYTES) {
        _sendingBytes += _sendQueue.front().data.size();
        _sendingItems.push_back(std::move(_sendQueue.front()));
        _sendQueue.pop_front();
    }
    return !_sendingItems.empty();
}

std::size_t TC_SocketAsync::clearSendQueue() {
    std::deque<SendItem> dropped;
    {
        std::lock_guard<std::mutex> lock(_sendQueueMutex);
        dropped.swap(_sendQueue);
        ++_queueDropCount;
    }
    return dropped.size();
}

void TC_SocketAsync::dropSendQueue(const char* why, std::size_t alsoDropped) {
    const std::size_t dropped = clearSendQueue() + alsoDropped;
    if (dropped > 0) {
        KLOG_WARN("connection " << _id << " " << getHost() << ":" << getPort() << " dropped " << dropped
                                << " queued sends: " << why);
    }
}

void TC_SocketAsync::doClose() {
    if (!hasDescriptor()) {
        return;
    }
    TC_SocketAsyncPtr self(this);
    _core->closeConnection(self);
    _socket.close();
    _receiveBuffer.clearChunks();
    const std::size_t unsent = dropSendingItems();
    // A closed connection waits for the reconnect sweep, and what it had queued is dropped: a
    // reconnect starts a fresh conversation (the owner re-sends its subscriptions).
    _core->getConnection()->addReconnect(self);
    dropSendQueue("connection closed", unsent);
    if (_callback) {
        _callback->onClose();
    }
}

void TC_SocketAsync::doFailed(int32_t code, const std::string& text) {
    doClose();
    if (_callback) {
        try {
            _callback->onFailed(code, text);
        } catch (...) {
            // A failing failure handler must not stop the I/O thread.
        }
    }
}

std::string TC_SocketAsync::getFailureText(const std::string& text) {
    const int32_t code = platform::lastSocketError();
    return code != 0 ? TC_Exception::getSystemErrorText(code) : text;
}

}  // namespace sdkzif
