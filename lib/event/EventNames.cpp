/*
 * Installs the extended converters into the factory once per process; initErrMsgTable runs on
 * every call.
 */
#include "event/EventNames.h"

#include <mutex>

#include "common/ErrMsg.h"
#include "event/EventFactory.h"

namespace ryn {

void initEventNamesAndErrorMessages() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        EventFactory::getInstance()->setNameConverters(&eventIdToName, &eventNameToId);
    });
    initErrMsgTable();
}

}  // namespace ryn
