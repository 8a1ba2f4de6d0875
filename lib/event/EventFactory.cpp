/*
 * Implements the event registry. The constructor fills the creator map once. Name lookups try the
 * base table, then the converters installed through setNameConverters, then plain number text. The
 * free functions build new events from the registry and fill in their header and request id.
 */
#include "event/EventFactory.h"

#include <utility>

#include "event/EventNames.h"
#include "event/IdGen.h"
#include "records/ryn/EVReq.h"
#include "util/TC_Util.h"

namespace ryn {

EventFactory::EventFactory() { registerAllEvents(*this); }

EventFactory::~EventFactory() = default;

sdkzif::TC_AutoPtr<Event> EventFactory::registerObject(int32_t id, EventCreator creator) {
    // emplace does nothing for an id already present, which keeps the first registered creator.
    creators_.emplace(id, creator);
    return sdkzif::TC_AutoPtr<Event>();
}

sdkzif::TC_AutoPtr<Event> EventFactory::createObject(int32_t id) const {
    const auto found = creators_.find(id);
    if (found != creators_.end()) return found->second();
    KLOG_ERROR("EventFactory::createObject:" << idToName(id) << ", NULL");
    return sdkzif::TC_AutoPtr<Event>();
}

std::string EventFactory::idToName(int32_t id) const {
    // The unsigned cast sends negative ids past the base table: -1 becomes 4294967295, which is
    // above 99.
    if (static_cast<uint32_t>(id) <= 99u) {
        std::string name = baseEventIdToName(id);
        if (!name.empty()) return name;
    }
    // The local shared_ptr keeps this pair alive even if another thread replaces the converters
    // during the call.
    const std::shared_ptr<const NameConverters> installed = converters();
    if (installed && installed->idToName) {
        std::string name = installed->idToName(id);
        // An empty converter result falls through to the decimal text, so 12345 with no name gives
        // "12345".
        if (!name.empty()) return name;
    }
    return sdkzif::TC_Util::toString(id);
}

int32_t EventFactory::nameToId(const std::string& name) const {
    int32_t id = -1;
    // The base lookup leaves id at -1 when it fails, so id is only trusted when the return is not
    // -1.
    if (baseEventNameToId(name, id) != -1) return id;
    const std::shared_ptr<const NameConverters> installed = converters();
    if (installed && installed->nameToId) {
        id = -1;
        if (installed->nameToId(name, id) != -1) return id;
    }
    // The last resort: "123" gives 123, and a name that is no number gives 0.
    return sdkzif::TC_Util::toInt(name);
}

void EventFactory::setNameConverters(IdToNameConverter idToName, NameToIdConverter nameToId) {
    std::shared_ptr<const NameConverters> replacement =
        std::make_shared<const NameConverters>(NameConverters{std::move(idToName), std::move(nameToId)});
    std::atomic_store(&converters_, std::move(replacement));
}

std::shared_ptr<const EventFactory::NameConverters> EventFactory::converters() const {
    return std::atomic_load(&converters_);
}

sdkzif::TC_AutoPtr<Event> createEvent(int32_t id, const std::string& tag, const std::string& userId) {
    sdkzif::TC_AutoPtr<Event> event = EventFactory::getInstance()->createObject(id);
    if (!tag.empty()) event->setTag(tag);
    if (!userId.empty()) event->setUserId(userId);
    return event;
}

sdkzif::TC_AutoPtr<Event> createReqEvent(int32_t id, const std::string& tag, const std::string& userId,
                                         const std::string& reqId) {
    sdkzif::TC_AutoPtr<Event> event = createEvent(id, tag, userId);
    // getObject throws std::runtime_error when the id's event has no EVReq part.
    EVReq& request = event->getObject<EVReq>();
    request.reqId = reqId.empty() ? IdGen::getInstance()->genReqId() : reqId;
    return event;
}

}  // namespace ryn
