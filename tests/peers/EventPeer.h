#pragma once
// A stand-in server that speaks events: the loopback peer's frames decoded with this project's
// event builder. It records every decoded event in order, pushes events to its clients, and
// answers the ids a test scripts: a response (at once or after a delay, with a result code and
// message, with a wrong request id), no answer at all, a close or reset, raw bytes (bad lengths,
// an unknown event id), or a response written one byte at a time.
//
// The data-host, bar-host and strategy-server stand-ins build on this one.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "event/Event.h"
#include "peers/LoopbackPeer.h"

namespace kolvex3test {

class EventPeer {
public:
    using ClientId = LoopbackPeer::ClientId;
    // Fills the response (payload, header) from the request before it is sent.
    using ResponseFiller = std::function<void(const ryn::EventPtr& request, const ryn::EventPtr& response)>;

    // What the peer does when an event of a scripted id arrives.
    struct Script {
        enum class Action { REPLY, REPLY_BYTEWISE, NEVER_REPLY, CLOSE, RESET, RAW_BYTES };

        Action action = Action::REPLY;
        int32_t responseId = 0;
        std::chrono::milliseconds delay{0};
        int32_t resultCode = 0;
        std::string resultMessage;
        bool replaceRequestId = false;
        std::string requestId;
        ResponseFiller fill;
        std::string rawBytes;

        // The response event of that id, carrying the request's id.
        static Script reply(int32_t responseId);
        // The same, written to the socket one byte at a time.
        static Script replyBytewise(int32_t responseId);
        static Script neverReply();
        static Script close();
        static Script reset();
        static Script raw(std::string bytes);

        Script& after(std::chrono::milliseconds wait);
        Script& withResult(int32_t code, std::string message);
        Script& withRequestId(std::string id);
        Script& filling(ResponseFiller filler);
    };

    EventPeer();

    LoopbackPeer& transport() { return _transport; }
    uint16_t port() const { return _transport.port(); }

    // Replaces the script of an event id; ids without a script are only recorded.
    void script(int32_t eventId, Script script);
    // Called on the peer's thread with every decoded event, after it was recorded and before its
    // script runs; stand-ins that react to events (not only answer them) hook in here.
    using EventObserver = std::function<void(ClientId client, const ryn::EventPtr& event)>;
    void setEventObserver(EventObserver observer);
    // Called like the observer, before it, with every decoded event; the peers program writes its
    // record of the whole conversation through it, whatever observer a stand-in has set.
    void setArrivalRecorder(EventObserver recorder);

    std::vector<ryn::EventPtr> receivedEvents() const;
    std::vector<int32_t> receivedEventIds() const;
    // Frames whose body did not decode into an event.
    int32_t undecodableCount() const;
    bool waitForEvents(std::size_t count, std::chrono::milliseconds timeout) const;
    // Waits until `count` events of the id have arrived.
    bool waitForEvent(int32_t eventId, std::chrono::milliseconds timeout, std::size_t count = 1) const;

    // Sends the event's frame to a client (0: every open client).
    void pushEvent(const ryn::EventPtr& event, ClientId client = 0);
    // A frame whose body names an event id that no event is registered for.
    static std::string unknownEventFrame(int32_t eventId = 987654);

private:
    void onFrame(ClientId client, const std::string& body);
    void act(ClientId client, const ryn::EventPtr& request, const Script& script);
    ryn::EventPtr responseTo(const ryn::EventPtr& request, const Script& script) const;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<ryn::EventPtr> _events;
    int32_t _undecodable = 0;
    std::map<int32_t, Script> _scripts;
    EventObserver _observer;
    EventObserver _recorder;
    // Declared last, so destroyed first: its thread, which runs onFrame, ends before the members
    // onFrame uses go.
    LoopbackPeer _transport;
};

}  // namespace kolvex3test
