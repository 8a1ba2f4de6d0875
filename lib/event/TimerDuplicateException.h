#pragma once
// Raised when an event object is scheduled on an EventTimer while it is already scheduled.
#include "event/Event.h"
#include "util/TC_Exception.h"

namespace ryn {

class TimerDuplicateException : public sdkzif::TC_Exception {
public:
    // Message "event:" + the event's name + " duplicate."
    explicit TimerDuplicateException(const EventPtr& event);

    const EventPtr& getEvent() const { return event_; }

private:
    EventPtr event_;
};

}  // namespace ryn
