/*
 * Scripted loopback event server. The transport passes each frame body to onFrame, which decodes
 * it, records it or counts it as undecodable, and wakes waiters. Under the lock it also takes
 * copies of the id's script and of the observer and recorder. It then calls the recorder and the
 * observer and acts on the script outside the lock, at once or through the transport's timer. act
 * performs the scripted action, and responseTo builds a reply from the request's tag, resource
 * name and request id, the script's result and then its filler.
 */
#include "peers/EventPeer.h"

#include <utility>

#include "codec/TteWriter.h"
#include "event/EventFactory.h"
#include "event/RemoteAsyncEventBuilder.h"
#include "records/ryn/EVRsp.h"

namespace kolvex3test {

EventPeer::Script EventPeer::Script::reply(int32_t responseId) {
    Script script;
    script.action = Action::REPLY;
    script.responseId = responseId;
    return script;
}

// The reply goes out one byte at a time, 1 ms apart (see act).
EventPeer::Script EventPeer::Script::replyBytewise(int32_t responseId) {
    Script script = reply(responseId);
    script.action = Action::REPLY_BYTEWISE;
    return script;
}

EventPeer::Script EventPeer::Script::neverReply() {
    Script script;
    script.action = Action::NEVER_REPLY;
    return script;
}

EventPeer::Script EventPeer::Script::close() {
    Script script;
    script.action = Action::CLOSE;
    return script;
}

EventPeer::Script EventPeer::Script::reset() {
    Script script;
    script.action = Action::RESET;
    return script;
}

// The bytes go to the client exactly as given, with no event encoding.
EventPeer::Script EventPeer::Script::raw(std::string bytes) {
    Script script;
    script.action = Action::RAW_BYTES;
    script.rawBytes = std::move(bytes);
    return script;
}

// The modifiers return *this, so a script can be built in one chain.
EventPeer::Script& EventPeer::Script::after(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

EventPeer::Script& EventPeer::Script::withResult(int32_t code, std::string message) {
    resultCode = code;
    resultMessage = std::move(message);
    return *this;
}

// Overrides the request id that responseTo would otherwise copy from the request.
EventPeer::Script& EventPeer::Script::withRequestId(std::string id) {
    replaceRequestId = true;
    requestId = std::move(id);
    return *this;
}

EventPeer::Script& EventPeer::Script::filling(ResponseFiller filler) {
    fill = std::move(filler);
    return *this;
}

EventPeer::EventPeer() {
    // onFrame runs on the transport's thread, which is why every shared member is read under
    // _mutex.
    _transport.setFrameHandler([this](ClientId client, const std::string& body) { onFrame(client, body); });
}

void EventPeer::setEventObserver(EventObserver observer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _observer = std::move(observer);
}

void EventPeer::setArrivalRecorder(EventObserver recorder) {
    std::lock_guard<std::mutex> lock(_mutex);
    _recorder = std::move(recorder);
}

// The script is copied when a frame arrives, so replacing it later does not change a delayed reply
// that is already waiting.
void EventPeer::script(int32_t eventId, Script script) {
    std::lock_guard<std::mutex> lock(_mutex);
    _scripts[eventId] = std::move(script);
}

std::vector<ryn::EventPtr> EventPeer::receivedEvents() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _events;
}

std::vector<int32_t> EventPeer::receivedEventIds() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<int32_t> ids;
    for (const ryn::EventPtr& event : _events) {
        ids.push_back(event->getEventId());
    }
    return ids;
}

int32_t EventPeer::undecodableCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _undecodable;
}

// Counts only decoded events. Undecodable frames wake waiters but do not count. Returns false on
// timeout.
bool EventPeer::waitForEvents(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] { return _events.size() >= count; });
}

bool EventPeer::waitForEvent(int32_t eventId, std::chrono::milliseconds timeout, std::size_t count) const {
    std::unique_lock<std::mutex> lock(_mutex);
    // Counts matching events over the whole history, including those received before the call.
    return _changed.wait_for(lock, timeout, [&] {
        std::size_t seen = 0;
        for (const ryn::EventPtr& event : _events) {
            seen += event->getEventId() == eventId ? 1 : 0;
        }
        return seen >= count;
    });
}

// Pushed events are not recorded in the received list.
void EventPeer::pushEvent(const ryn::EventPtr& event, ClientId client) {
    _transport.sendRaw(client, ryn::RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(event));
}

// The body holds only the event id, framed as a client would send it.
std::string EventPeer::unknownEventFrame(int32_t eventId) {
    sdkzif::TteWriter writer;
    writer.write(eventId, 0);
    const std::vector<char> body = writer.toBytes();
    return LoopbackPeer::frame(std::string(body.begin(), body.end()));
}

void EventPeer::onFrame(ClientId client, const std::string& body) {
    const ryn::EventPtr event = ryn::RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(body.data(), body.size());
    Script script;
    bool scripted = false;
    EventObserver observer;
    EventObserver recorder;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // An undecodable frame is counted, never recorded, and gets no script, observer or
        // recorder call.
        if (!event) {
            ++_undecodable;
            _changed.notify_all();
            return;
        }
        _events.push_back(event);
        _changed.notify_all();
        const auto found = _scripts.find(event->getEventId());
        if (found != _scripts.end()) {
            // Copied so that it stays usable after the lock is released and can be captured by the
            // delayed callback.
            script = found->second;
            scripted = true;
        }
        observer = _observer;
        recorder = _recorder;
    }
    // Called outside the lock, so the callbacks may call methods of this peer that take the lock
    // without deadlocking. The recorder always runs before the observer.
    if (recorder) recorder(client, event);
    if (observer) observer(client, event);
    if (!scripted) {
        return;
    }
    if (script.delay.count() > 0) {
        // The callback holds its own copies of the event and the script and is run later by the
        // transport.
        _transport.after(script.delay, [this, client, event, script] { act(client, event, script); });
    } else {
        act(client, event, script);
    }
}

void EventPeer::act(ClientId client, const ryn::EventPtr& request, const Script& script) {
    switch (script.action) {
        case Script::Action::REPLY:
        case Script::Action::REPLY_BYTEWISE: {
            const ryn::EventPtr response = responseTo(request, script);
            if (!response) {
                break;  // a response id without a registered event: nothing to send
            }
            const std::string frame = ryn::RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(response);
            if (script.action == Script::Action::REPLY) {
                _transport.sendRaw(client, frame);
            } else {
                _transport.sendBytewise(client, frame, std::chrono::milliseconds(1));
            }
            break;
        }
        case Script::Action::NEVER_REPLY:
            break;
        case Script::Action::CLOSE:
            _transport.closeClient(client);
            break;
        case Script::Action::RESET:
            _transport.resetClient(client);
            break;
        case Script::Action::RAW_BYTES:
            _transport.sendRaw(client, script.rawBytes);
            break;
    }
}

ryn::EventPtr EventPeer::responseTo(const ryn::EventPtr& request, const Script& script) const {
    // The response keeps the request's tag and resource name. An id with no registered event gives
    // null, and act sends nothing.
    ryn::EventPtr response = ryn::createEvent(script.responseId, request->getTag());
    if (!response) {
        return response;
    }
    response->setResName(request->getResName());
    // Only EVRsp responses get the request id, code and message. The filler runs after them, so it
    // can override any of the three.
    if (auto* result = dynamic_cast<ryn::EVRsp*>(response.get())) {
        result->reqId = script.replaceRequestId ? script.requestId : request->getReqId();
        result->ret = script.resultCode;
        result->msg = script.resultMessage;
    }
    if (script.fill) {
        script.fill(request, response);
    }
    return response;
}

}  // namespace kolvex3test
