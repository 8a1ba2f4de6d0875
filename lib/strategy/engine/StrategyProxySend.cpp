// The engine's one path for the events it sends the strategy server of its own accord, and the
// custom message (1007).
#include "common/StrategyException.h"
#include "event/EventFactory.h"
#include "records/algo/EVExternalMsg.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

const char* const STRATEGY_ENDED_TEXT = "the strategy has ended: nothing more can be sent to the strategy server";

}  // namespace

void StrategyProxy::sendStrategyEvent(const EventPtr& event) {
    const auto config = StaticConfigManager::getInstance();
    event->setUserId(config->user);
    event->setTag(config->getStrategyId());
    sendServerEvent(event, true);
}

void StrategyProxy::requireNotEnded() const {
    if (isTerminated()) throw StrategyException(STRATEGY_ENDED_TEXT);
}

void StrategyProxy::sendServerEvent(const EventPtr& event, bool withResName) {
    requireNotEnded();
    const auto config = StaticConfigManager::getInstance();
    event->setUserId(config->user);
    if (withResName) event->setResName(config->getEventResName());
    const std::shared_ptr<RemoteEventClient> client = strategyClient();
    if (!client) {
        KLOG_ERROR("no strategy server connection, event not sent:" << event->toString());
        return;
    }
    try {
        client->sendRemoteEvent(event);
    } catch (const std::exception&) {
        // Termination on another thread may stop the client between the check and the send.
        requireNotEnded();
        throw;
    }
}

std::string StrategyProxy::customMessageText(const std::string& text) {
    if (text.size() <= CUSTOM_MESSAGE_MAX_BYTES) return text;
    return text.substr(0, CUSTOM_MESSAGE_KEPT_BYTES) + "...";
}

void StrategyProxy::sendCustomMsg(const std::string& text, int32_t type) {
    KLOG_INFO("sendCustomMsg!msg=" << text);
    const EventPtr event = createEvent(CUSTOM_MESSAGE_EVENT_ID);
    algo::EVExternalMsg& message = event->getObject<algo::EVExternalMsg>();
    message.msg = customMessageText(text);
    message.type = type;
    try {
        sendStrategyEvent(event);
    } catch (const std::exception& error) {
        // The data services send from their own threads, also while termination stops the
        // client: a message that finds the connection gone is dropped, not thrown at them.
        KLOG_ERROR("sendCustomMsg failed!msg=" << message.msg << "|error=" << error.what());
    }
}

}  // namespace ryn
