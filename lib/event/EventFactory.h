#pragma once
// The process-wide registry that turns an event id into a new typed event, and the names of
// the event ids. The transport asks it for an event of the id at tag 0 of every incoming body;
// senders make their events with createEvent and createReqEvent.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "event/Event.h"
#include "event/NeverDestroyedLifetime.h"
#include "util/TC_AutoPtr.h"
#include "util/TC_Singleton.h"

namespace ryn {

// Makes one typed event (EventInheritImp::create).
using EventCreator = sdkzif::TC_AutoPtr<Event> (*)();

// The I/O thread creates events until the process ends, so the factory is never destroyed.
class EventFactory
    : public sdkzif::TC_Singleton<EventFactory, sdkzif::CreateUsingNew, NeverDestroyedLifetime> {
public:
    using IdToNameConverter = std::function<std::string(int32_t)>;
    using NameToIdConverter = std::function<int32_t(const std::string&, int32_t&)>;

    // Stores the creator unless the id already has one (the first stays). Returns a null handle.
    sdkzif::TC_AutoPtr<Event> registerObject(int32_t id, EventCreator creator);
    // A new event of the id; an unregistered id is logged at ERROR level and gives a null handle.
    sdkzif::TC_AutoPtr<Event> createObject(int32_t id) const;

    // The name of the id: the base table (ids 0 to 99), else the installed converter, else the
    // id's decimal text. Never fails.
    std::string idToName(int32_t id) const;
    // The id of the name: the base table, else the installed converter, else the name read as a
    // number (TC_Util::toInt: "0x" hexadecimal, decimal, 0 when no number). Never fails.
    int32_t nameToId(const std::string& name) const;
    // Replaces both converters; lookups on other threads see either the old or the new pair.
    void setNameConverters(IdToNameConverter idToName, NameToIdConverter nameToId);

private:
    friend class sdkzif::CreateUsingNew<EventFactory>;

    struct NameConverters {
        IdToNameConverter idToName;
        NameToIdConverter nameToId;
    };

    // Registers every event of the event table, so no event can be created or decoded before
    // its creator exists.
    EventFactory();
    ~EventFactory() override;

    std::shared_ptr<const NameConverters> converters() const;

    // Written only by the constructor; read without a lock afterwards.
    std::map<int32_t, EventCreator> creators_;
    // Read and replaced through std::atomic_load / std::atomic_store.
    std::shared_ptr<const NameConverters> converters_;
};

// Registers the creator of every event of the event table whose payload record exists
// (generated from lib/records/event_table.events).
void registerAllEvents(EventFactory& factory);

// createObject for the id, then the header's tag and user id set when they are not empty.
sdkzif::TC_AutoPtr<Event> createEvent(int32_t id, const std::string& tag = std::string(),
                                      const std::string& userId = std::string());
// createEvent, then the request id of the event's EVReq part: the given one, or a new
// IdGen::genReqId when it is empty. Throws when the id has no creator or is no request.
sdkzif::TC_AutoPtr<Event> createReqEvent(int32_t id, const std::string& tag, const std::string& userId,
                                         const std::string& reqId);

}  // namespace ryn
