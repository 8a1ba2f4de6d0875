#pragma once
// The I/O core's connection registry: every live connection by id, the closed connections
// waiting for the next reconnect sweep, the connection id counter and the queue of connects in
// progress with their time-out. The core names it as its nested type:
//
//   class TC_SocketAsyncCore : public TC_Singleton<TC_SocketAsyncCore> {
//   public:
//       using Connection = TC_ConnectionRegistry<TC_SocketAsync, TC_SocketAsyncCore>;
//       ...
//   };
//
// Socket must derive from TC_HandleBase and offer getId() -> int32_t, setState(int32_t) and
// getCallback() -> a TC_AutoPtr to an object with onConnected(). Core must offer
// postOperation(int32_t op, uint32_t id) and onConnectTimeout(TC_AutoPtr<Socket>&).
//
// Lock order: the registry mutex, then the time-out queue's mutex (removeSocket holds both);
// the sweep's operations and the time-out callbacks run with neither held.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "util/TC_AutoPtr.h"
#include "util/TC_HandleBase.h"
#include "util/net/TC_TimeoutQueue.h"

namespace sdkzif {

template <typename Socket, typename Core>
class TC_ConnectionRegistry : public TC_HandleBase {
public:
    using SocketPtr = TC_AutoPtr<Socket>;
    using SocketTable = std::unordered_map<int32_t, SocketPtr>;
    using ConnectQueue = TC_TimeoutQueue<SocketPtr>;

    // A connect still in progress after this long is failed.
    static constexpr int64_t CONNECT_TIMEOUT_MS = 5000;
    // The core's connect operation, posted by the sweep.
    static constexpr int32_t OPERATION_CONNECT = 2;
    // The connection state set when its connect completes.
    static constexpr int32_t STATE_CONNECTED = 3;

    explicit TC_ConnectionRegistry(Core& core) : core_(core), timeoutQueue_(new ConnectQueue(1000)) {
        timeoutQueue_->setTimeout(CONNECT_TIMEOUT_MS);
        for (SocketTable* table : {&reconnect_, &registry_}) {
            table->max_load_factor(1.0f);
            table->rehash(8);
        }
    }

    // The next connection id; the first is 1.
    int32_t generateId() { return ++idCounter_; }

    // Enters (or refreshes) the connection under its id and returns the id. A null handle
    // raises the null-handle error.
    int32_t registerSocket(const SocketPtr& socket) {
        const int32_t id = socket->getId();
        std::lock_guard<std::mutex> lock(mutex_);
        registry_[id] = socket;
        return id;
    }

    // The connection with that id, or a null handle.
    SocketPtr findSocket(int32_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = registry_.find(id);
        return found == registry_.end() ? SocketPtr() : found->second;
    }

    // Puts a closed connection on the reconnect set for the next sweep.
    void addReconnect(const SocketPtr& socket) {
        const int32_t id = socket->getId();
        std::lock_guard<std::mutex> lock(mutex_);
        reconnect_[id] = socket;
    }

    void removeReconnect(int32_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        reconnect_.erase(id);
    }

    // Takes the connection out of the registry, the reconnect set and the connect time-out
    // queue, so that no operation is ever run for it again. A null handle does nothing.
    void removeSocket(const SocketPtr& socket) {
        if (!socket) return;
        const int32_t id = socket->getId();
        SocketPtr queued;  // released after the locks, in case it is the last reference
        std::lock_guard<std::mutex> lock(mutex_);
        registry_.erase(id);
        reconnect_.erase(id);
        queued = timeoutQueue_->erase(static_cast<uint32_t>(id));
    }

    // Empties the reconnect set and posts one connect operation for every connection it held.
    void reconnectSweep() {
        SocketTable taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken.swap(reconnect_);
        }
        for (auto& item : taken) {
            if (item.second) core_.postOperation(OPERATION_CONNECT, static_cast<uint32_t>(item.first));
        }
    }

    // Fails, through the core, every connect in progress for longer than the time-out.
    void checkTimeout() {
        timeoutQueue_->timeout([this](SocketPtr& socket) { core_.onConnectTimeout(socket); });
    }

    // The connect of `socket` completed: off the time-out queue, state connected, and its
    // callback told (a missing callback raises the null-handle error).
    void onConnected(const SocketPtr& socket) {
        timeoutQueue_->erase(static_cast<uint32_t>(socket->getId()));
        socket->setState(STATE_CONNECTED);
        socket->getCallback()->onConnected();
    }

    // The connects in progress: the core pushes a connection when its connect starts and
    // erases it when the connection closes.
    ConnectQueue& getTimeoutQueue() { return *timeoutQueue_; }

private:
    Core& core_;
    std::atomic<int32_t> idCounter_{0};
    std::mutex mutex_;  // guards reconnect_ and registry_
    TC_AutoPtr<ConnectQueue> timeoutQueue_;
    SocketTable reconnect_;  // closed, waiting for the sweep
    SocketTable registry_;   // every live connection
};

}  // namespace sdkzif
