// The ready announcement (event 1002).
#include <unistd.h>

#include "event/EventFactory.h"
#include "records/algo/EVExternalReady.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/platform/LocalAddresses.h"

namespace ryn {

namespace {

// Event id of the ready announcement.
constexpr int32_t READY_EVENT_ID = 1002;

}  // namespace

std::string StrategyProxy::announcedLocalAddress() const {
    const std::vector<std::string> addresses =
        _localAddressLookup ? _localAddressLookup() : sdkzif::platform::localIpv4Addresses();
    for (const std::string& address : addresses) {
        if (address != "127.0.0.1" && address != "0.0.0.0") return address;
    }
    return std::string();
}

// Sent through sendStrategyEvent, which tags the event with the user and strategy id, so it throws
// once the engine has ended.
void StrategyProxy::sendExternalReady() {
    const EventPtr event = createEvent(READY_EVENT_ID);
    algo::EVExternalReady& ready = event->getObject<algo::EVExternalReady>();
    ready.pid = static_cast<int64_t>(::getpid());
    ready.msg = "system ready";
    ready.forceBeforeMarketOpen = StaticConfigManager::getInstance()->forceBeforeMarketOpen;
    ready.localIp = announcedLocalAddress();
    sendStrategyEvent(event);
}

}  // namespace ryn
