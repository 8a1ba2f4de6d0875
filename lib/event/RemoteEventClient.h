#pragma once
// The client of one server: owns one connection of the process-wide I/O core, frames and sends
// events, turns every received packet back into an event for its owner's event callback, keeps
// the connection alive with a heartbeat, announces its user with an attach event after every
// connect, re-sends its subscriptions after every reconnect, and performs synchronous requests
// (send a request event, wait for the response event with the same request id).
//
// Threads: the owner's thread runs init, the sends, subscriptions, requests and stop; the I/O
// thread runs onConnected, onSucc, onClose and onFailed, and with them the owner's callbacks,
// which must therefore never wait for a synchronous request (its answer comes on that thread);
// the heartbeat thread sends the heartbeats. The owner never calls stop while holding a lock
// that one of its callbacks takes (see stop).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "event/Event.h"
#include "event/HeartbeatThread.h"
#include "event/Peer2Peer.h"
#include "event/Peer2PeerMap.h"
#include "util/TC_AutoPtr.h"
#include "util/net/TC_SocketAsync.h"

namespace ryn {

class RemoteEventClient : public std::enable_shared_from_this<RemoteEventClient> {
public:
    using EventCallback = std::function<void(const sdkzif::TC_AutoPtr<Event>&)>;
    using ConnectionStateCallback = std::function<void(bool connected)>;
    using FailureCallback = std::function<void(int32_t code, const std::string& text)>;
    using Peer2Peer = ryn::Peer2Peer;

    // The events the client makes itself.
    static constexpr int32_t SUBSCRIBE_EVENT_ID = 2;
    static constexpr int32_t HEART_BEAT_EVENT_ID = 6;
    static constexpr int32_t ATTACH_EVENT_ID = 7;
    // The strategy engine's own heartbeat, sent through the client every 10 s.
    static constexpr int32_t ENGINE_HEART_BEAT_EVENT_ID = 1003;

    static constexpr int32_t DEFAULT_HEART_BEAT_INTERVAL_MS = 10000;

    // Results of sendRemoteEventSync other than 0 (the response arrived).
    static constexpr int32_t SYNC_INVALID_REQUEST = 9998;
    static constexpr int32_t SYNC_TIMED_OUT = 9999;

    // Create it as a shared object: init hands the connection a weak reference to it.
    RemoteEventClient();
    // Stops the client (the rule of stop applies).
    virtual ~RemoteEventClient();

    RemoteEventClient(const RemoteEventClient&) = delete;
    RemoteEventClient& operator=(const RemoteEventClient&) = delete;

    // Starts connecting to host:port in the background, starts the heartbeat thread when asked
    // for, and announces attachUserId. An empty callback means the owner wants no such call.
    // Called once, on the owner's thread; a stopped client is not started again.
    void init(const std::string& name, const std::string& attachUserId, const std::string& host, int32_t port,
              EventCallback eventCallback, ConnectionStateCallback connectionStateCallback,
              FailureCallback failureCallback, bool heartbeat);

    // Stamps the send time, frames the event and queues the frame on the connection; never waits
    // for the network. A null event or a stopped client raises the null-handle error.
    void sendRemoteEvent(const sdkzif::TC_AutoPtr<Event>& event);

    // Tells the server at once, and keeps the key "name@tag@resName" (subscribe) or drops it
    // (unsubscribe) for the re-subscription after a reconnect. A subscription queued while the
    // connection is being set up goes out on that connection, whose re-subscription then leaves
    // the key out: the server hears each key once per connection.
    void subscribe(int32_t eventId, const std::string& tag, const std::string& resName);
    void unsubscribe(int32_t eventId, const std::string& tag, const std::string& resName);

    // Announces a user id to the server and remembers it for every later connect.
    void attach(const std::string& userId);
    // attach for every remembered user id, in ascending order.
    void reattach();

    // Connected now. Raises the null-handle error before init and after stop.
    bool isConnected();
    // When connected: closes the connection and connects again (with the re-subscriptions).
    // Whether it asked for that: only then does a close follow (the close's callback may come
    // before the call returns).
    bool forceReconnect();
    // Once only: the connection leaves the I/O core, the heartbeat thread ends, and every later
    // callback is ignored. Subscription keys, attach ids and callbacks stay.
    //
    // Rule for the owner: never call stop (nor drop the last reference, whose destructor stops)
    // while holding a lock that a callback of this client takes. Leaving the I/O core waits for
    // the core's dispatch lock, under which the callbacks run; a callback blocked on the owner's
    // lock would hold the dispatch lock forever and stall every connection of the process.
    void stop();

    std::string getEndpoint() const;
    const std::string& getName() const { return _name; }

    // No operation acts on it; owners that open a short-lived or back-test connection store
    // false in it.
    void setCloseFlag(bool value) { _closeFlag.store(value); }
    bool getCloseFlag() const { return _closeFlag.load(); }

    // The wait between two heartbeats; set before init (a test seam: the servers expect
    // DEFAULT_HEART_BEAT_INTERVAL_MS).
    void setHeartBeatIntervalMs(int32_t milliseconds) { _heartBeatIntervalMs = milliseconds; }
    int32_t getHeartBeatIntervalMs() const { return _heartBeatIntervalMs; }

    // --- Synchronous requests ---
    // Sends the request and waits up to timeoutMs for the event answering its request id: 0 with
    // the response in `response`, 9999 when none came in time or the client stopped while it
    // waited, 9998 when the event is neither a request nor a response or the client was stopped
    // before the request went out (nothing sent). The response's own result code is the caller's
    // business. Never call it on the I/O thread (from a callback): it would always time out.
    int32_t sendRemoteEventSync(const sdkzif::TC_AutoPtr<Event>& request, int32_t responseId,
                                sdkzif::TC_AutoPtr<Event>& response, int32_t timeoutMs);
    // Ends the synchronous request of this request id as unanswered (9999) without stopping the
    // client: at once when it waits, and at its start, unsent, when it is about to be sent;
    // every other request waits for its response as usual. For an owner that must end one wait
    // of its own at once (an exit request ends the data preparation's fetch).
    void abandonRequest(const std::string& reqId);
    std::shared_ptr<Peer2Peer> addPeer2Peer(const sdkzif::TC_AutoPtr<Event>& request);
    // Completes the request waiting for the received event's request id, if any.
    void notifyPeer2Peer(const sdkzif::TC_AutoPtr<Event>& event);
    sdkzif::TC_AutoPtr<Event> takePeer2Peer(const sdkzif::TC_AutoPtr<Event>& request);

    // --- Called on the I/O thread through RemoteEventClientCallBack ---
    void onConnected();
    void onSucc(const std::string& packet);
    void onClose();
    void onFailed(int32_t code, const std::string& text);

    // One pass of the heartbeat thread: a heartbeat with the counts since the last connect, when
    // connected. Never throws.
    void sendHeartBeat();

private:
    // A counted copy of the connection handle, so that stop may release its own handle while a
    // callback or the heartbeat thread still uses the connection. Null before init and after stop.
    sdkzif::TC_AutoPtr<sdkzif::TC_SocketAsync> currentSocket() const;
    bool isConnectedNoThrow() const;
    // sendRemoteEvent's work on the given connection handle (a null one raises the null-handle
    // error); returns the connection's queue drop count the frame was queued under.
    uint64_t queueEvent(const sdkzif::TC_SocketAsyncPtr& socket, const sdkzif::TC_AutoPtr<Event>& event);
    // subscribe, attach and reattach on the given connection handle: onConnected restores the
    // connection through the one handle it took, whatever a stop does to the client's own.
    void subscribeOn(const sdkzif::TC_SocketAsyncPtr& socket, int32_t eventId, const std::string& tag,
                     const std::string& resName);
    void attachOn(const sdkzif::TC_SocketAsyncPtr& socket, const std::string& userId);
    void reattachOn(const sdkzif::TC_SocketAsyncPtr& socket);
    sdkzif::TC_AutoPtr<Event> makeSubscribeEvent(int32_t eventId, const std::string& tag, const std::string& resName,
                                                 bool subscribe) const;
    static std::string subscriptionKey(int32_t eventId, const std::string& tag, const std::string& resName);
    // Sends every stored key that is not already on its way on the connection just made.
    void resubscribeForNewConnection(const sdkzif::TC_SocketAsyncPtr& socket);
    // Sends a stored key again; a key that does not split into three fields is skipped.
    void resubscribe(const sdkzif::TC_SocketAsyncPtr& socket, const std::string& key);
    // The unsubscribe that ends a synchronous request; on a client stopped meanwhile the key is
    // dropped without telling the server, whose connection is gone.
    void endRequestSubscription(int32_t responseId, const std::string& tag, const std::string& resName);
    // The body of sendRemoteEventSync once the request is known to be one; throws the null-handle
    // error when the client is (or gets) stopped before the request is out.
    int32_t sendAndAwait(const sdkzif::TC_AutoPtr<Event>& request, int32_t responseId,
                         sdkzif::TC_AutoPtr<Event>& response, int32_t timeoutMs);

    mutable std::mutex _socketMutex;
    sdkzif::TC_AutoPtr<sdkzif::TC_SocketAsync> _socket;  // guarded by _socketMutex

    // Held by onConnected for the whole re-subscription, by subscribe while it stores and sends
    // its key (so that the re-subscription sees either both or neither), and by unsubscribe
    // while it drops its key.
    std::recursive_mutex _connectLock;
    std::recursive_mutex _attachLock;
    std::set<std::string> _attachIds;  // guarded by _attachLock

    EventCallback _eventCallback;
    ConnectionStateCallback _connectionStateCallback;
    FailureCallback _failureCallback;

    // Written by init before the connection exists; read-only afterwards.
    std::string _name;
    std::string _attachUserId;
    std::string _host;
    int32_t _port = 0;
    std::string _endpoint;

    // Since the last connect: events handed to the connection, packets decoded and delivered.
    std::atomic<int64_t> _sentCount{0};
    std::atomic<int64_t> _receivedCount{0};

    int32_t _heartBeatIntervalMs = DEFAULT_HEART_BEAT_INTERVAL_MS;
    std::atomic<bool> _stopped{false};
    std::unique_ptr<HeartbeatThread> _heartBeatThread;
    bool _heartBeat = false;

    // Each key with the connection's queue drop count its last subscription was queued under:
    // a key queued under the count that a new connection finds is already on its way on that
    // connection. Guarded by _connectLock.
    std::map<std::string, uint64_t> _subscriptionKeys;
    // Set once onConnected has restored the subscriptions and attaches of a new connection,
    // cleared when it closes: heartbeats go out only in between. Guarded by _connectLock.
    bool _restored = false;

    Peer2PeerMap _waiters;
    std::atomic<bool> _closeFlag{true};
};

}  // namespace ryn
