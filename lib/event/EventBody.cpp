/*
 * Writes and reads the three tagged fields of an event body and refuses bodies whose ids disagree.
 * The tag numbers below fix the byte layout, so changing them makes bodies unreadable to code
 * built with the old values.
 */
#include "event/EventBody.h"

#include <string>

#include "codec/TteException.h"

namespace ryn {

namespace {
constexpr uint8_t kIdTag = 0;
constexpr uint8_t kBasePartTag = 1;
constexpr uint8_t kPayloadTag = 2;
}  // namespace

std::vector<char> EventBody::encode(int32_t eventId, const std::vector<char>& basePart,
                                    const std::vector<char>& payload) {
    sdkzif::TteWriter writer;
    writer.reserve(sdkzif::TteWriter::kEventCapacity);  // one allocation for a typical event
    writer.write(eventId, kIdTag);
    writer.write(basePart, kBasePartTag);
    writer.write(payload, kPayloadTag);
    return writer.toBytes();
}

int32_t EventBody::readEventId(sdkzif::TteReader& reader) {
    int32_t eventId = 0;
    // The true flag makes the field required, so a body without tag 0 fails to decode instead of
    // giving 0.
    reader.read(eventId, kIdTag, true);
    return eventId;
}

std::vector<char> EventBody::readBasePart(sdkzif::TteReader& reader) {
    std::vector<char> basePart;
    reader.read(basePart, kBasePartTag, true);
    return basePart;
}

std::vector<char> EventBody::readPayload(sdkzif::TteReader& reader) {
    std::vector<char> payload;
    reader.read(payload, kPayloadTag, true);
    return payload;
}

void EventBody::checkIds(int32_t bodyId, int32_t headerId, int32_t eventId) {
    // All three must agree; for example, body id 7 and header id 7 decoded into event 8 throws,
    // naming all three numbers.
    if (bodyId == eventId && headerId == eventId) return;
    throw sdkzif::TteDecodeInvalidValue("event body of another event: body id " + std::to_string(bodyId) +
                                        ", header id " + std::to_string(headerId) + ", event id " +
                                        std::to_string(eventId));
}

}  // namespace ryn
