#include "event/RemoteEventClient.h"

#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "event/EventFactory.h"
#include "event/EventInheritImp.h"
#include "event/RemoteAsyncEventBuilder.h"
#include "event/RemoteEventClientCallBack.h"
#include "event/RunningRemoteEventClients.h"
#include "records/ryn/EVAttach.h"
#include "records/ryn/EVHeartBeat.h"
#include "records/ryn/EVSubscribe.h"
#include "util/JsonValueObj.h"
#include "util/TC_AutoPtrNull_Exception.h"
#include "util/TC_Json.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"
#include "util/TC_Util.h"
#include "util/ToJsonValue.h"
#include "util/net/TC_EndPoint.h"
#include "util/net/TC_SocketAsyncCore.h"

namespace ryn {

namespace {

using SubscribeEvent = EventInheritImp<EVSubscribe, Event, RemoteEventClient::SUBSCRIBE_EVENT_ID>;

// The queue drop count of a key whose subscription has not been queued yet: no count a
// connection reaches.
constexpr uint64_t NEVER_QUEUED = std::numeric_limits<uint64_t>::max();

std::string eventIdName(int32_t eventId) { return EventFactory::getInstance()->idToName(eventId); }

// The attach payload as a JSON object, for the log line.
std::string attachJson(const EVAttach& attach) {
    sdkzif::JsonValueObjPtr object = new sdkzif::JsonValueObj();
    object->value["attachUserId"] = sdkzif::toJsonValue(attach.attachUserId);
    object->value["attach"] = sdkzif::toJsonValue(attach.attach);
    return sdkzif::TC_Json::serialize(sdkzif::JsonValuePtr(object));
}

}  // namespace

RemoteEventClient::RemoteEventClient() = default;

RemoteEventClient::~RemoteEventClient() { stop(); }

void RemoteEventClient::init(const std::string& name, const std::string& attachUserId, const std::string& host,
                             int32_t port, EventCallback eventCallback,
                             ConnectionStateCallback connectionStateCallback, FailureCallback failureCallback,
                             bool heartbeat) {
    _name = name;
    _attachUserId = attachUserId;
    _host = host;
    _port = port;
    _eventCallback = std::move(eventCallback);
    _connectionStateCallback = std::move(connectionStateCallback);
    _failureCallback = std::move(failureCallback);
    _endpoint = host + ":" + sdkzif::TC_Util::toString(port);
    _stopped.store(false);

    sdkzif::TC_SocketAsyncCore* core = sdkzif::TC_SocketAsyncCore::getInstance();
    core->start();
    // shared_from_this raises std::bad_weak_ptr for a client that no shared pointer owns.
    sdkzif::TC_SocketAsync::RequestCallbackPtr callback(
        new RemoteEventClientCallBack(std::weak_ptr<RemoteEventClient>(shared_from_this())));
    sdkzif::TC_SocketAsyncPtr socket = core->createSocketAsync(sdkzif::TC_EndPoint(host, port), callback,
                                                               &RemoteAsyncEventBuilder::parseRemoteEventPacket);
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        _socket = socket;
    }
    RunningRemoteEventClients::add(shared_from_this());
    socket->connect();

    _heartBeat = heartbeat;
    if (heartbeat) {
        _heartBeatThread.reset(new HeartbeatThread(std::chrono::milliseconds(_heartBeatIntervalMs),
                                                   [this] { sendHeartBeat(); }));
    }
    // Queued until the connection is up, so on the first connect the server hears it before
    // anything onConnected sends; if that connect fails, onConnected's attach announces the user.
    attach(attachUserId);
}

void RemoteEventClient::sendRemoteEvent(const sdkzif::TC_AutoPtr<Event>& event) { queueEvent(currentSocket(), event); }

uint64_t RemoteEventClient::queueEvent(const sdkzif::TC_SocketAsyncPtr& socket,
                                       const sdkzif::TC_AutoPtr<Event>& event) {
    event->setSendTime(sdkzif::TC_TimeUtil::nowMs());
    const std::string frame = RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(event);
    const int32_t eventId = event->getEventId();
    // The two heartbeats go out every 10 s and would drown the log.
    if (eventId != ENGINE_HEART_BEAT_EVENT_ID && eventId != HEART_BEAT_EVENT_ID) {
        KLOG_DEBUG(_name << "|client to server|ep=" << _endpoint << "|event=" << event->toString());
    }
    const uint64_t queuedUnder = socket->send(frame);
    _sentCount.fetch_add(1);
    return queuedUnder;
}

void RemoteEventClient::subscribe(int32_t eventId, const std::string& tag, const std::string& resName) {
    subscribeOn(currentSocket(), eventId, tag, resName);
}

void RemoteEventClient::subscribeOn(const sdkzif::TC_SocketAsyncPtr& socket, int32_t eventId, const std::string& tag,
                                    const std::string& resName) {
    std::lock_guard<std::recursive_mutex> lock(_connectLock);
    // Stored before the send, which raises on a stopped client: the keys outlive a stop.
    uint64_t& queuedUnder =
        _subscriptionKeys.emplace(subscriptionKey(eventId, tag, resName), NEVER_QUEUED).first->second;
    const sdkzif::TC_AutoPtr<Event> event = makeSubscribeEvent(eventId, tag, resName, true);
    KLOG_DEBUG(_name << "|subscribe, EventName:" << eventIdName(SUBSCRIBE_EVENT_ID)
                     << "|subscribeName:" << eventIdName(eventId) << "|sub tag:" << tag
                     << "|hasConnected:" << isConnectedNoThrow());
    queuedUnder = queueEvent(socket, event);
}

void RemoteEventClient::unsubscribe(int32_t eventId, const std::string& tag, const std::string& resName) {
    {
        std::lock_guard<std::recursive_mutex> lock(_connectLock);
        _subscriptionKeys.erase(subscriptionKey(eventId, tag, resName));
    }
    const sdkzif::TC_AutoPtr<Event> event = makeSubscribeEvent(eventId, tag, resName, false);
    KLOG_DEBUG(_name << "|unsubscribe, EventName:" << eventIdName(eventId) << ", tag:" << event->getTag());
    sendRemoteEvent(event);
}

void RemoteEventClient::attach(const std::string& userId) { attachOn(currentSocket(), userId); }

void RemoteEventClient::attachOn(const sdkzif::TC_SocketAsyncPtr& socket, const std::string& userId) {
    std::lock_guard<std::recursive_mutex> lock(_attachLock);
    const sdkzif::TC_AutoPtr<Event> event = createEvent(ATTACH_EVENT_ID);
    EVAttach& payload = event->getObject<EVAttach>();
    payload.attach = true;
    payload.attachUserId = userId;
    KLOG_DEBUG(_name << "|attch: " << attachJson(payload));
    queueEvent(socket, event);
    _attachIds.insert(userId);
}

void RemoteEventClient::reattach() { reattachOn(currentSocket()); }

void RemoteEventClient::reattachOn(const sdkzif::TC_SocketAsyncPtr& socket) {
    std::lock_guard<std::recursive_mutex> lock(_attachLock);
    const std::set<std::string> userIds = _attachIds;
    for (const std::string& userId : userIds) attachOn(socket, userId);
}

bool RemoteEventClient::isConnected() { return currentSocket()->isConnected(); }

bool RemoteEventClient::forceReconnect() {
    const sdkzif::TC_SocketAsyncPtr socket = currentSocket();
    if (!socket || !socket->isConnected()) return false;
    KLOG_ERROR(_name << "|connected but need reconnect! ");
    socket->reconnect();
    return true;
}

void RemoteEventClient::stop() {
    if (_stopped.exchange(true)) return;
    RunningRemoteEventClients::remove(this);
    sdkzif::TC_SocketAsyncPtr socket;
    {
        std::lock_guard<std::mutex> lock(_socketMutex);
        socket.swap(_socket);
    }
    if (socket) sdkzif::TC_SocketAsyncCore::getInstance()->removeSocketAsync(socket);
    socket = nullptr;
    if (_heartBeatThread) {
        _heartBeatThread->stop();
        _heartBeatThread.reset();
    }
    // No response can arrive any more: pending synchronous requests end now, not at their
    // time-outs.
    _waiters.abandonAll();
}

std::string RemoteEventClient::getEndpoint() const { return _endpoint; }

int32_t RemoteEventClient::sendRemoteEventSync(const sdkzif::TC_AutoPtr<Event>& request, int32_t responseId,
                                               sdkzif::TC_AutoPtr<Event>& response, int32_t timeoutMs) {
    if (!request->isReqOrRsp()) return SYNC_INVALID_REQUEST;
    try {
        return sendAndAwait(request, responseId, response, timeoutMs);
    } catch (const sdkzif::TC_AutoPtrNull_Exception&) {
        // Another thread stopped the client before the request was out: no response can come.
        // The requester hears a code, as it does when the stop comes while it waits, instead of
        // an exception that depends on which side of the stop the send fell.
        KLOG_WARN(_name << "|request " << request->getEventName() << " not sent: the client is stopped");
        return SYNC_INVALID_REQUEST;
    }
}

int32_t RemoteEventClient::sendAndAwait(const sdkzif::TC_AutoPtr<Event>& request, int32_t responseId,
                                        sdkzif::TC_AutoPtr<Event>& response, int32_t timeoutMs) {
    const std::string tag = request->getTag();
    const std::string resName = request->getResName();
    const std::shared_ptr<Peer2Peer> waiter = addPeer2Peer(request);
    // Abandoned before it went out: it is not sent, so the server never hears of it and no reply
    // can answer it.
    if (_waiters.isAbandoned(*waiter)) {
        takePeer2Peer(request);
        return SYNC_TIMED_OUT;
    }
    // Held from before the send until the wait, so the completion cannot come before the wait.
    std::unique_lock<std::mutex> waiterLock(waiter->mutex);
    try {
        // Routes the response id to this client; the key stays for reconnects while the call
        // waits.
        subscribe(responseId, tag, resName);
        sendRemoteEvent(request);
    } catch (...) {
        takePeer2Peer(request);
        throw;
    }
    // The steady clock: a wall-clock step must neither cut a request short nor stretch it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    const bool answered = _waiters.waitForResponse(*waiter, waiterLock, deadline);
    // The subscription ends first, then the waiter leaves the map (also when the unsubscribe
    // raises, so that no waiter outlives its call).
    try {
        endRequestSubscription(responseId, tag, resName);
    } catch (...) {
        takePeer2Peer(request);
        throw;
    }
    const sdkzif::TC_AutoPtr<Event> taken = takePeer2Peer(request);
    if (!answered) return SYNC_TIMED_OUT;
    response = taken;
    return 0;
}

void RemoteEventClient::abandonRequest(const std::string& reqId) { _waiters.abandon(reqId); }

std::shared_ptr<Peer2Peer> RemoteEventClient::addPeer2Peer(const sdkzif::TC_AutoPtr<Event>& request) {
    return _waiters.add(request);
}

void RemoteEventClient::notifyPeer2Peer(const sdkzif::TC_AutoPtr<Event>& event) { _waiters.notify(event); }

sdkzif::TC_AutoPtr<Event> RemoteEventClient::takePeer2Peer(const sdkzif::TC_AutoPtr<Event>& request) {
    return _waiters.take(request);
}

void RemoteEventClient::onConnected() {
    if (_stopped.load()) return;
    // One counted handle for the whole restoration: a stop on another thread lets go of the
    // client's own handle before the connection leaves the I/O core (which waits for this
    // callback to end), so a handle looked up again between two sends could already be null.
    const sdkzif::TC_SocketAsyncPtr socket = currentSocket();
    if (!socket) return;
    {
        std::lock_guard<std::recursive_mutex> lock(_connectLock);
        _sentCount.exchange(0);
        _receivedCount.exchange(0);
        KLOG_INFO("onConnected!_remoteEP=" << _endpoint << "|subscribe size=" << _subscriptionKeys.size());
        resubscribeForNewConnection(socket);
        reattachOn(socket);
        _restored = true;
    }
    // A stop that began during the restoration: its owner hears of no new connection.
    if (_stopped.load()) return;
    // Outside the connect lock: an owner's callback may take a lock of its own that the owner
    // also holds while it subscribes (which takes the connect lock); holding both here would
    // deadlock the I/O thread and with it every connection of the process.
    if (_connectionStateCallback) _connectionStateCallback(true);
}

void RemoteEventClient::onSucc(const std::string& packet) {
    if (_stopped.load()) return;
    try {
        const sdkzif::TC_AutoPtr<Event> event =
            RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(packet.data(), packet.size());
        // An undecodable packet is dropped; the decoder has logged why.
        if (!event) return;
        if (event->isReqOrRsp()) notifyPeer2Peer(event);
        if (_eventCallback) _eventCallback(event);
        _receivedCount.fetch_add(1);
    } catch (const std::exception& error) {
        KLOG_ERROR("exception:" << error.what());
    }
}

void RemoteEventClient::onClose() {
    if (_stopped.load()) return;
    const sdkzif::TC_SocketAsyncPtr socket = currentSocket();
    KLOG_ERROR(_name << "|RemoteEventClient::onClose, ep:" << (socket ? socket->getHost() : _host) << ":"
                     << (socket ? socket->getPort() : _port));
    {
        std::lock_guard<std::recursive_mutex> lock(_connectLock);
        _restored = false;
    }
    if (_connectionStateCallback) _connectionStateCallback(false);
}

void RemoteEventClient::onFailed(int32_t code, const std::string& text) {
    if (_stopped.load()) return;
    const sdkzif::TC_SocketAsyncPtr socket = currentSocket();
    KLOG_ERROR(_name << "|RemoteEventClient::onFailed, ep:" << (socket ? socket->getHost() : _host) << ":"
                     << (socket ? socket->getPort() : _port) << ", ret:" << code << ", info:" << text);
    if (_failureCallback) _failureCallback(code, " client on failed!" + _endpoint);
}

void RemoteEventClient::sendHeartBeat() {
    if (_stopped.load()) return;
    try {
        // Under the connect lock, and only once onConnected has restored the connection: a beat
        // sent before would reach the server ahead of the subscriptions and attaches.
        std::lock_guard<std::recursive_mutex> lock(_connectLock);
        const sdkzif::TC_SocketAsyncPtr socket = currentSocket();
        if (!_restored || !socket) return;
        // The drop count is read before the state: a close marks the connection closed before
        // it empties the queue and moves the count on, so a beat whose connection closes after
        // this check is refused below instead of going out first on the next connection with
        // the counts of this one.
        const uint64_t connection = socket->getQueueDropCount();
        if (!socket->isConnected()) return;
        const sdkzif::TC_AutoPtr<Event> event = createEvent(HEART_BEAT_EVENT_ID);
        EVHeartBeat& beat = event->getObject<EVHeartBeat>();
        // Read before the send, so a heartbeat does not count itself.
        beat.sentCount = _sentCount.load();
        beat.recvCount = _receivedCount.load();
        event->setSendTime(sdkzif::TC_TimeUtil::nowMs());
        if (socket->sendUnderDropCount(RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(event), connection)) {
            _sentCount.fetch_add(1);
        }
    } catch (const std::exception& error) {
        KLOG_ERROR(_name << "|exception:" << error.what());
    } catch (...) {
        KLOG_ERROR(_name << "|unknown exception.");
    }
}

sdkzif::TC_AutoPtr<sdkzif::TC_SocketAsync> RemoteEventClient::currentSocket() const {
    std::lock_guard<std::mutex> lock(_socketMutex);
    return _socket;
}

bool RemoteEventClient::isConnectedNoThrow() const {
    const sdkzif::TC_SocketAsyncPtr socket = currentSocket();
    return socket && socket->isConnected();
}

sdkzif::TC_AutoPtr<Event> RemoteEventClient::makeSubscribeEvent(int32_t eventId, const std::string& tag,
                                                                const std::string& resName, bool subscribe) const {
    SubscribeEvent* event = new SubscribeEvent(std::string());
    const sdkzif::TC_AutoPtr<Event> handle(event);
    event->eventId = eventId;
    event->tag = tag;
    event->subscribe = subscribe;
    event->setResName(resName);
    return handle;
}

std::string RemoteEventClient::subscriptionKey(int32_t eventId, const std::string& tag, const std::string& resName) {
    return eventIdName(eventId) + "@" + tag + "@" + resName;
}

void RemoteEventClient::resubscribeForNewConnection(const sdkzif::TC_SocketAsyncPtr& socket) {
    // Runs on the I/O thread, the only one that empties the queue: the count holds throughout.
    const uint64_t dropCount = socket->getQueueDropCount();
    // A copy: re-subscribing may store a key spelt differently (a name installed since).
    const std::map<std::string, uint64_t> keys = _subscriptionKeys;
    for (const auto& [key, queuedUnder] : keys) {
        // Queued since the last drop: the subscription goes out on this connection already.
        if (queuedUnder == dropCount) continue;
        resubscribe(socket, key);
    }
}

void RemoteEventClient::resubscribe(const sdkzif::TC_SocketAsyncPtr& socket, const std::string& key) {
    const std::vector<std::string> fields = sdkzif::TC_Util::split(key, "@", true);
    if (fields.size() != 3) {
        KLOG_ERROR("RemoteSessionClient::onConnected, subscribe info error:" << key << ", error!");
        return;
    }
    subscribeOn(socket, EventFactory::getInstance()->nameToId(fields[0]), fields[1], fields[2]);
}

void RemoteEventClient::endRequestSubscription(int32_t responseId, const std::string& tag,
                                               const std::string& resName) {
    try {
        unsubscribe(responseId, tag, resName);
    } catch (const sdkzif::TC_AutoPtrNull_Exception&) {
        if (!_stopped.load()) throw;
    }
}

}  // namespace ryn
