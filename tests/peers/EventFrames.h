#pragma once
// Event helpers for the stand-in servers of the remote event client's tests: decoding the frame
// bodies a client sent, describing them in a short text that tests compare, and building the
// bodies of response events that answer a request.
#include <cstdint>
#include <string>

#include "event/Event.h"

namespace kolvex3test {

// The event of a frame body; null (after the decoder's ERROR line) when it does not decode.
ryn::EventPtr decodeEventBody(const std::string& body);
// The body of an event, as a peer frames and sends it.
std::string eventBody(const ryn::EventPtr& event);

// A response event of the id carrying the request id (result 0, empty message).
ryn::EventPtr makeResponse(int32_t responseId, const std::string& reqId);

// A short text of a body:
//   "subscribe <event name> tag=<tag> res=<resource name> on|off"   (event 2)
//   "attach <user id>"                                               (event 7)
//   "heartbeat <sent>/<received>"                                    (event 6)
//   "event <id> req=<request id>"                                    (any other event)
//   "undecodable"
std::string describeEventBody(const std::string& body);

// The event id at tag 0 of a body; -1 when it does not decode.
int32_t eventIdOfBody(const std::string& body);

}  // namespace kolvex3test
