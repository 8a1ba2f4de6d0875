#include "util/net/TC_SocketAsyncCore.h"

#include <iostream>
#include <utility>

#include "util/SteadyClock.h"
#include "util/TC_Logger.h"

namespace sdkzif {

namespace {

uint64_t operationWord(int32_t operation, uint32_t id) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(operation)) << 32) | id;
}

// Failures that escape the handling of one event or operation are reported here; the I/O thread
// goes on with the next one.
void reportEscapedError(const char* what) {
    std::cerr << "[TC_SocketAsyncCore::run] error:" << what << std::endl;
    KLOG_ERROR("error:" << what);
}

}  // namespace

TC_SocketAsyncCore::TC_SocketAsyncCore() : _connection(new Connection(*this)) { _poller.create(TC_Poller::CAPACITY); }

TC_SocketAsyncCore::~TC_SocketAsyncCore() {
    terminate();
    _poller.close();
}

void TC_SocketAsyncCore::start() {
    std::lock_guard<std::mutex> lock(_startMutex);
    if (_ioThread) {
        return;
    }
    _stop.store(false);
    _wakeUp.init(&_poller);
    _wakeUp.add((static_cast<uint64_t>(WAKEUP_TAG) << 32) | static_cast<uint32_t>(_wakeUp.getFd()));
    _ioThread = std::make_unique<std::thread>([this] { run(); });
    _started.store(true);
}

void TC_SocketAsyncCore::terminate() {
    std::lock_guard<std::mutex> lock(_startMutex);
    _stop.store(true);
    if (!_ioThread) {
        return;
    }
    _wakeUp.wake();
    if (_ioThread->get_id() == std::this_thread::get_id()) {
        _ioThread->detach();  // a thread cannot wait for itself
    } else {
        _ioThread->join();
    }
    _ioThread.reset();
    _wakeUp.release();
    _started.store(false);
}

TC_SocketAsyncPtr TC_SocketAsyncCore::createSocketAsync(const TC_EndPoint& endpoint,
                                                        const TC_SocketAsync::RequestCallbackPtr& callback,
                                                        TC_SocketAsync::ProtocolParser parser) {
    TC_SocketAsyncPtr connection(
        new TC_SocketAsync(this, endpoint, callback, std::move(parser), _connection->generateId()));
    _connection->registerSocket(connection);
    return connection;
}

void TC_SocketAsyncCore::removeSocketAsync(const TC_SocketAsyncPtr& connection) {
    if (!connection) {
        return;
    }
    std::lock_guard<std::recursive_mutex> dispatch(_dispatchLock);
    _connection->removeSocket(connection);
    if (connection->hasDescriptor()) {
        _poller.del(connection->getFd());
    }
}

void TC_SocketAsyncCore::postOperation(int32_t operation, uint32_t id) {
    if (!_connection->findSocket(static_cast<int32_t>(id))) {
        return;
    }
    const uint64_t word = operationWord(operation, id);
    bool firstWaiting = false;
    {
        std::lock_guard<std::mutex> lock(_operationMutex);
        if (!_operations.empty() && _operations.back() == word) {
            return;  // the same request is already waiting; the wake-up is on its way
        }
        firstWaiting = _operations.empty();
        _operations.push_back(word);
    }
    // Only the operation that finds the queue empty wakes the thread: whoever queued the
    // operations ahead of this one has woken it already, and the thread takes the whole queue at
    // once, so no operation waits without a wake-up behind it.
    if (firstWaiting) {
        _wakeUp.wake();
    }
}

void TC_SocketAsyncCore::run() {
    int64_t lastSweepMs = steadyNowMs();
    int64_t lastTimeoutCheckMs = lastSweepMs;
    while (!_stop.load()) {
        try {
            runOnePass(lastSweepMs, lastTimeoutCheckMs);
        } catch (const std::exception& e) {
            reportEscapedError(e.what());
        } catch (...) {
            reportEscapedError("unknown exception");
        }
    }
}

void TC_SocketAsyncCore::runOnePass(int64_t& lastSweepMs, int64_t& lastTimeoutCheckMs) {
    const int64_t now = steadyNowMs();
    if (lastSweepMs + getReconnectInterval() < now) {
        lastSweepMs = now;
        _connection->reconnectSweep();
    }
    if (lastTimeoutCheckMs + TIMEOUT_CHECK_INTERVAL_MS < now) {
        lastTimeoutCheckMs = now;
        // Under the dispatch lock, so that a time-out never overlaps a removal of the same
        // connection on another thread.
        std::lock_guard<std::recursive_mutex> dispatch(_dispatchLock);
        _connection->checkTimeout();
    }
    const int32_t ready = _poller.wait(POLL_WAIT_MS);
    for (int32_t i = 0; i < ready; ++i) {
        std::lock_guard<std::recursive_mutex> dispatch(_dispatchLock);
        if (_stop.load()) {
            return;
        }
        // Each event is handled on its own: a failure in one must not lose the others of the
        // batch, since the poller reports a readiness only once.
        try {
            handleReadyEvent(_poller.get(i));
        } catch (const std::exception& e) {
            reportEscapedError(e.what());
        } catch (...) {
            reportEscapedError("unknown exception");
        }
    }
}

void TC_SocketAsyncCore::handleReadyEvent(const TC_PollerEvent& event) {
    if (TC_Poller::getDataHalf(event, true) == WAKEUP_TAG) {
        runOperationQueue();
        return;
    }
    const TC_SocketAsyncPtr connection = _connection->findSocket(static_cast<int32_t>(TC_Poller::getDataHalf(event, false)));
    if (connection) {
        connection->processEvent(event);
    }
}

void TC_SocketAsyncCore::runOperationQueue() {
    std::deque<uint64_t> batch;
    {
        std::lock_guard<std::mutex> lock(_operationMutex);
        batch.swap(_operations);
    }
    for (const uint64_t word : batch) {
        // Each operation on its own: the batch has left the queue, so one failure must not
        // lose the operations behind it.
        try {
            processOperation(static_cast<int32_t>(word >> 32), static_cast<uint32_t>(word));
        } catch (const std::exception& e) {
            reportEscapedError(e.what());
        } catch (...) {
            reportEscapedError("unknown exception");
        }
    }
}

void TC_SocketAsyncCore::processOperation(int32_t operation, uint32_t id) {
    const TC_SocketAsyncPtr connection = _connection->findSocket(static_cast<int32_t>(id));
    if (!connection) {
        closeConnection(static_cast<int32_t>(id));
        return;
    }
    switch (operation) {
        case OP_RECONNECT:
            connection->doClose();
            // Its owner may have removed it in the close callback: a removed connection is never
            // connected again (it would dial the server for ever, with nobody to stop it).
            if (!_connection->findSocket(static_cast<int32_t>(id))) {
                break;
            }
            [[fallthrough]];
        case OP_CONNECT:
        case OP_CONNECT_AGAIN:
            if (!connection->hasDescriptor()) {
                connection->doConnect();
            } else if (connection->getState() == TC_SocketAsync::STATE_CONNECTED) {
                connection->doSend();
            }
            break;
        case OP_SEND:
            connection->doSend();
            break;
        case OP_CLOSE:
            connection->doClose();
            break;
        default:
            break;
    }
}

void TC_SocketAsyncCore::addConnecting(const TC_SocketAsyncPtr& connection) {
    _connection->registerSocket(connection);
    _connection->getTimeoutQueue().push(connection, static_cast<uint32_t>(connection->getId()));
    connection->setState(TC_SocketAsync::STATE_CONNECTING);
    _poller.add(connection->getFd(), connection->getUserWord(), POLLER_IN_AND_OUT);
}

void TC_SocketAsyncCore::onConnected(const TC_SocketAsyncPtr& connection) {
    _connection->onConnected(connection);
    // Output readiness is reported once per registration: ask again so that the send loop hears
    // of the next writable moment.
    _poller.mod(connection->getFd(), connection->getUserWord(), POLLER_IN_AND_OUT);
}

void TC_SocketAsyncCore::closeConnection(int32_t id) {
    const TC_SocketAsyncPtr connection = _connection->findSocket(id);
    if (connection) {
        closeConnection(connection);
    }
}

void TC_SocketAsyncCore::closeConnection(const TC_SocketAsyncPtr& connection) {
    const TC_SocketAsyncPtr queued = _connection->getTimeoutQueue().erase(static_cast<uint32_t>(connection->getId()));
    connection->setState(TC_SocketAsync::STATE_CLOSED);
    _poller.del(connection->getFd());
}

void TC_SocketAsyncCore::onConnectTimeout(TC_SocketAsyncPtr& connection) {
    if (connection) {
        connection->doFailed(TC_SocketAsync::FAILED_CONNECT_TIMEOUT,
                             TC_SocketAsync::getFailureText("connect server timeout."));
    }
}

}  // namespace sdkzif
