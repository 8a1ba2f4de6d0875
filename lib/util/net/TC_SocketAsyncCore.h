#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "util/TC_AutoPtr.h"
#include "util/TC_Singleton.h"
#include "util/net/TC_ConnectionRegistry.h"
#include "util/net/TC_EndPoint.h"
#include "util/net/TC_Poller.h"
#include "util/net/TC_PollerWakeUp.h"
#include "util/net/TC_SocketAsync.h"

namespace sdkzif {

// The process-wide I/O core: one I/O thread that serves every client connection through one
// readiness poller, an operation queue through which other threads ask it for connects, sends
// and reconnects, and the connection registry with its reconnect set and connect time-outs.
class TC_SocketAsyncCore : public TC_Singleton<TC_SocketAsyncCore, CreateUsingNew, DefaultLifetime> {
public:
    // The connection registry: live connections by id, the reconnect set, the id counter and
    // the connect time-out queue.
    using Connection = TC_ConnectionRegistry<TC_SocketAsync, TC_SocketAsyncCore>;

    enum Operation : int32_t {
        OP_CONNECT = 2,        // connect when closed, send when connected, nothing while connecting
        OP_RECONNECT = 4,      // close, then as OP_CONNECT
        OP_SEND = 5,
        OP_CLOSE = 6,
        OP_CONNECT_AGAIN = 7,  // same as OP_CONNECT
    };

    // High halves of the poller's user words.
    static constexpr uint32_t CONNECTION_TAG = 5;
    static constexpr uint32_t WAKEUP_TAG = 9;
    // Wait of one poll, and the least time between two connect time-out checks.
    static constexpr int32_t POLL_WAIT_MS = 1000;
    static constexpr int64_t TIMEOUT_CHECK_INTERVAL_MS = 200;

    // --- Any thread ---
    // Starts the I/O thread unless it runs; safe to call many times.
    void start();
    void setReconnectInterval(int64_t milliseconds) { _reconnectIntervalMs.store(milliseconds); }
    int64_t getReconnectInterval() const { return _reconnectIntervalMs.load(); }
    // A new connection, registered but not connecting.
    TC_SocketAsyncPtr createSocketAsync(const TC_EndPoint& endpoint,
                                        const TC_SocketAsync::RequestCallbackPtr& callback,
                                        TC_SocketAsync::ProtocolParser parser);
    // Takes the connection out of every table of the core: it gets no operation and no callback
    // any more. The descriptor closes when the last handle to the connection goes.
    void removeSocketAsync(const TC_SocketAsyncPtr& connection);
    // Queues an operation for a registered connection and wakes the I/O thread.
    void postOperation(int32_t operation, uint32_t id);
    // Ends the I/O thread (at process exit, from the destructor).
    void terminate();

    // --- I/O thread ---
    void run();
    void processOperation(int32_t operation, uint32_t id);
    void addConnecting(const TC_SocketAsyncPtr& connection);
    void onConnected(const TC_SocketAsyncPtr& connection);
    // Off the connect time-out queue, state closed, out of the poller; the descriptor itself is
    // closed by the connection.
    void closeConnection(int32_t id);
    void closeConnection(const TC_SocketAsyncPtr& connection);
    // Fails a connect that did not complete in time (code 5).
    void onConnectTimeout(TC_SocketAsyncPtr& connection);

    TC_Poller& getPoller() { return _poller; }
    TC_AutoPtr<Connection> getConnection() const { return _connection; }

private:
    friend class CreateUsingNew<TC_SocketAsyncCore>;
    TC_SocketAsyncCore();
    ~TC_SocketAsyncCore() override;

    void runOnePass(int64_t& lastSweepMs, int64_t& lastTimeoutCheckMs);
    void handleReadyEvent(const TC_PollerEvent& event);
    void runOperationQueue();

    TC_AutoPtr<Connection> _connection;
    TC_Poller _poller;
    std::unique_ptr<std::thread> _ioThread;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _started{false};
    std::atomic<int64_t> _reconnectIntervalMs{1000};
    TC_PollerWakeUp _wakeUp;
    std::mutex _startMutex;
    std::mutex _operationMutex;
    std::recursive_mutex _dispatchLock;
    std::deque<uint64_t> _operations;
};

}  // namespace sdkzif
