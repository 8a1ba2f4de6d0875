#pragma once
// Per-class dispatch of events: a map from event id to a member function of the derived class
// that takes the event. A class that handles pushed events derives from ProcessEvent<Itself>,
// registers its handlers and hands every received event to processEvent.
//
// Registration may run on the owner's thread while the I/O thread dispatches, so the map is
// guarded; a handler is looked up under the lock and called outside it, so that a handler may
// register others.
#include <cstdint>
#include <map>
#include <mutex>

#include "event/Event.h"

namespace ryn {

template <typename Derived>
class ProcessEvent {
public:
    using Handler = void (Derived::*)(const EventPtr& event);

    // processEvent's result when no handler is registered for the event's id.
    static constexpr int32_t NO_HANDLER = -10000;

    ProcessEvent() = default;
    virtual ~ProcessEvent() = default;
    ProcessEvent(const ProcessEvent&) = delete;
    ProcessEvent& operator=(const ProcessEvent&) = delete;

    // Inserts the handler for the id, or replaces the one already there.
    void regHandler(int32_t eventId, Handler handler) {
        std::lock_guard<std::mutex> lock(_handlersMutex);
        _handlers[eventId] = handler;
    }

    // Runs the handler of the event's id: 0, or NO_HANDLER (nothing done) when the id has no
    // handler or a null one, or the event is null.
    int32_t processEvent(const EventPtr& event) {
        if (!event) return NO_HANDLER;
        const Handler handler = handlerOf(event->getEventId());
        if (handler == nullptr) return NO_HANDLER;
        (static_cast<Derived*>(this)->*handler)(event);
        return 0;
    }

    bool hasHandler(int32_t eventId) const { return handlerOf(eventId) != nullptr; }

private:
    Handler handlerOf(int32_t eventId) const {
        std::lock_guard<std::mutex> lock(_handlersMutex);
        const auto found = _handlers.find(eventId);
        return found == _handlers.end() ? nullptr : found->second;
    }

    mutable std::mutex _handlersMutex;
    std::map<int32_t, Handler> _handlers;
};

}  // namespace ryn
