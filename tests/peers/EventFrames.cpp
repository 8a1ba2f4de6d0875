/*
 * Thin helpers over the event builder for the test servers: decode a frame body into an event,
 * encode an event's body, build an EVRsp response, and render a body as a short text by its event
 * id.
 */
#include "peers/EventFrames.h"

#include <vector>

#include "event/EventFactory.h"
#include "event/RemoteAsyncEventBuilder.h"
#include "records/ryn/EVAttach.h"
#include "records/ryn/EVHeartBeat.h"
#include "records/ryn/EVRsp.h"
#include "records/ryn/EVSubscribe.h"

namespace kolvex3test {

namespace {

// The ids that describeEventBody renders specially. Every other id falls to the generic text.
constexpr int32_t SUBSCRIBE_ID = 2;
constexpr int32_t HEART_BEAT_ID = 6;
constexpr int32_t ATTACH_ID = 7;

}  // namespace

ryn::EventPtr decodeEventBody(const std::string& body) {
    return ryn::RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(body.data(), body.size());
}

std::string eventBody(const ryn::EventPtr& event) {
    const std::vector<char> body = event->encode();
    return std::string(body.begin(), body.end());
}

// The event that createEvent makes for the response id is read as an EVRsp, so the id must name a
// response record.
ryn::EventPtr makeResponse(int32_t responseId, const std::string& reqId) {
    ryn::EventPtr response = ryn::createEvent(responseId);
    response->getObject<ryn::EVRsp>().reqId = reqId;
    return response;
}

std::string describeEventBody(const std::string& body) {
    const ryn::EventPtr event = decodeEventBody(body);
    if (!event) return "undecodable";
    switch (event->getEventId()) {
        case SUBSCRIBE_ID: {
            const ryn::EVSubscribe& subscription = event->getObject<ryn::EVSubscribe>();
            // The subscribed event id is shown by its registered name, not its number.
            return "subscribe " + ryn::EventFactory::getInstance()->idToName(subscription.eventId) +
                   " tag=" + subscription.tag + " res=" + event->getResName() +
                   (subscription.subscribe ? " on" : " off");
        }
        case ATTACH_ID:
            return "attach " + event->getObject<ryn::EVAttach>().attachUserId;
        case HEART_BEAT_ID: {
            const ryn::EVHeartBeat& beat = event->getObject<ryn::EVHeartBeat>();
            return "heartbeat " + std::to_string(beat.sentCount) + "/" + std::to_string(beat.recvCount);
        }
        default:
            return "event " + std::to_string(event->getEventId()) + " req=" + event->getReqId();
    }
}

int32_t eventIdOfBody(const std::string& body) {
    const ryn::EventPtr event = decodeEventBody(body);
    // Undecodable bodies map to -1, which no event id here uses.
    return event ? event->getEventId() : -1;
}

}  // namespace kolvex3test
