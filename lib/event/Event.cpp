/*
 * Implements the event base: the header alone is coded with the tag/type writer and reader, names
 * come from the factory, and request or response details are reached by run-time casts to the
 * EVReq and EVRsp parts that typed events inherit.
 */
#include "event/Event.h"

#include <typeinfo>

#include "codec/TteReader.h"
#include "codec/TteWriter.h"
#include "event/EventFactory.h"
#include "records/ryn/EVReq.h"
#include "records/ryn/EVRsp.h"

namespace ryn {

Event::Event(const std::string& tag) { header.tag = tag; }

Event::~Event() = default;

std::vector<char> Event::encode() const {
    sdkzif::TteWriter writer;
    writer.reserve(sdkzif::TteWriter::kEventCapacity);  // one allocation for a typical event
    header.writeTo(writer);
    return writer.toBytes();
}

// Reads only the header fields; a typed event passes just its base-part block here.
void Event::decode(const char* data, size_t length) {
    sdkzif::TteReader reader(data, length);
    header.readFrom(reader);
}

std::string Event::getEventName() const { return EventFactory::getInstance()->idToName(getEventId()); }

std::string Event::toString() const { return getEventName() + header.writeToJsonString(); }

std::string Event::getReqId() const {
    // The response part is checked first; a plain event casts to neither and gets an empty id.
    if (const auto* response = dynamic_cast<const EVRsp*>(this)) return response->reqId;
    if (const auto* request = dynamic_cast<const EVReq*>(this)) return request->reqId;
    return std::string();
}

bool Event::isReqOrRsp() const {
    return dynamic_cast<const EVRsp*>(this) != nullptr || dynamic_cast<const EVReq*>(this) != nullptr;
}

int32_t Event::getRspRet() const { return dynamic_cast<const EVRsp&>(*this).ret; }

std::string Event::getRspMsg() const { return dynamic_cast<const EVRsp&>(*this).msg; }

namespace detail {

std::string dottedClassName(const std::string& classNameText) {
    std::string dotted = classNameText;
    const std::string::size_type separator = dotted.find("::");
    // Only the first "::" is replaced: "a::b::C" becomes "a.b::C", and a name without one is
    // returned as it is.
    if (separator != std::string::npos) dotted.replace(separator, 2, ".");
    return dotted;
}

}  // namespace detail

}  // namespace ryn
