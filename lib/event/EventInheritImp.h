#pragma once
// The typed event: payload record T joined to an event base and bound to the event id Id.
//
//   plain     EventInheritImp<T, Event, Id>          payload, event part
//   request   EventInheritImp<T, RequestEvent, Id>   payload, EVReq part, event part
//   response  EventInheritImp<T, ResponseEvent, Id>  payload, EVRsp part, event part
//
// Each id has its own type, so a handler reaches the payload by a run-time cast
// (Event::getObject), and every request or response event is also an EVReq or EVRsp.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "event/Event.h"
#include "event/EventBody.h"
#include "records/ryn/EVReq.h"
#include "records/ryn/EVRsp.h"
#include "util/TC_AutoPtr.h"

namespace ryn {

template <typename T, typename Base, int32_t Id>
class EventInheritImp : public T, public Base {
public:
    // T at its defaults, then the base with the tag, then the header's id set to Id.
    explicit EventInheritImp(const std::string& tag) : T(), Base(tag) { Event::header.eName = Id; }
    ~EventInheritImp() override = default;

    std::vector<char> encode() const override {
        return EventBody::encode(Event::getEventId(), encodeBasePart(),
                                 EventBody::encodeRecord(static_cast<const T&>(*this)));
    }

    void decode(const char* data, size_t length) override {
        const int32_t bodyId = decodeBody(data, length);
        // Kept on purpose: a body whose ids are not this event's is refused (see checkIds).
        EventBody::checkIds(bodyId, Event::getEventId(), Id);
    }

    // The creator that the factory registers for Id: a new event with an empty tag.
    static sdkzif::TC_AutoPtr<Event> create() {
        return sdkzif::TC_AutoPtr<Event>(new EventInheritImp(std::string()));
    }

protected:
    // Decodes a whole body into the header, the base's record and T, field by field in tag
    // order (see EventBody); returns the id at tag 0.
    int32_t decodeBody(const char* data, size_t length) {
        sdkzif::TteReader reader(data, length);
        const int32_t bodyId = EventBody::readEventId(reader);
        const std::vector<char> basePart = EventBody::readBasePart(reader);
        if constexpr (std::is_same<Base, Event>::value) {
            Event::decode(basePart.data(), basePart.size());
        } else {
            // The nested body of a request or response: its own tags 0, 1 and 2 are required.
            Base::decodeBody(basePart.data(), basePart.size());
        }
        EventBody::decodeRecord(EventBody::readPayload(reader), static_cast<T&>(*this));
        return bodyId;
    }

    // The header bytes, or the nested body of a request or response (qualified calls, so the
    // base's own form is written, not this event's).
    std::vector<char> encodeBasePart() const {
        if constexpr (std::is_same<Base, Event>::value) {
            return Event::encode();
        } else {
            return Base::encode();
        }
    }
};

// The request and response bases, which are also the basic events 4 (EN_REQ) and 5 (EN_RSP).
using RequestEvent = EventInheritImp<EVReq, Event, 4>;
using ResponseEvent = EventInheritImp<EVRsp, Event, 5>;

}  // namespace ryn
