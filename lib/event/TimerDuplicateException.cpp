/*
 * Builds the duplicate-schedule message from the event's name, so the event must be non-null.
 */
#include "event/TimerDuplicateException.h"

namespace ryn {

TimerDuplicateException::TimerDuplicateException(const EventPtr& event)
    : sdkzif::TC_Exception("event:" + event->getEventName() + " duplicate."), event_(event) {}

}  // namespace ryn
