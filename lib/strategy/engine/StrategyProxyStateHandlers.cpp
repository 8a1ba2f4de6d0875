// Handlers of the state the strategy server pushes: accounts, positions, order updates, the
// strategy's description, parameters and run state. Each stores before it tells the strategy,
// so that a callback reading the store already sees the new values.
#include "records/algo/OrderUpdate.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/TC_Logger.h"

namespace ryn {

// The event must carry an algo::Account, since getObject is asked for that type; the one object it
// returns is logged, stored and then passed to onProcessAccount.
void StrategyProxy::processAccount(const EventPtr& event) {
    const algo::Account& account = event->getObject<algo::Account>();
    KLOG_DEBUG(event->toString() << "|account=" << account);
    DataManager::getInstance()->setAccount(account);
    onProcessAccount(account);
}

void StrategyProxy::processOverallPosition(const EventPtr& event) {
    const algo::OverallPosition& position = event->getObject<algo::OverallPosition>();
    KLOG_DEBUG(event->toString() << "|overallPosition=" << position);
    DataManager::getInstance()->setOverallPosition(position);
    onProcessOverallPosition(position);
}

// Logged at INFO, as strategy info and order updates are, while account, position and run pushes
// log at DEBUG.
void StrategyProxy::processStrategyDynamicParam(const EventPtr& event) {
    const algo::StrategyDynamicParam& param = event->getObject<algo::StrategyDynamicParam>();
    KLOG_INFO(event->toString() << "|dynamicParam=" << param);
    DataManager::getInstance()->setStrategyDynamicParam(param);
    onProcessStrategyDynamicParam(param);
}

void StrategyProxy::processStrategyDynamicRun(const EventPtr& event) {
    const algo::StrategyDynamicRun& run = event->getObject<algo::StrategyDynamicRun>();
    KLOG_DEBUG(event->toString() << "|dynamicRun=" << run);
    DataManager::getInstance()->setStrategyDynamicRun(run);
    onProcessStrategyDynamicRun(run);
}

// Stored through setStrategyDynamicRunEx rather than setStrategyDynamicRun, yet the strategy gets
// the same onProcessStrategyDynamicRun callback, so only the store can tell the two pushes apart.
void StrategyProxy::processStrategyDynamicRunEx(const EventPtr& event) {
    const algo::StrategyDynamicRun& run = event->getObject<algo::StrategyDynamicRun>();
    KLOG_DEBUG(event->toString() << "|dynamicRun=" << run);
    DataManager::getInstance()->setStrategyDynamicRunEx(run);
    onProcessStrategyDynamicRun(run);
}

void StrategyProxy::processStrategyInfo(const EventPtr& event) {
    const algo::StrategyInfo& info = event->getObject<algo::StrategyInfo>();
    KLOG_INFO(event->toString() << "|strategyInfo=" << info);
    DataManager::getInstance()->setStrategyInfo(info);
    onProcessStrategyInfo(info);
}

// Unlike the other handlers, nothing is stored here: the record is converted by
// DataManager::toRynOrderUpdate, and only the converted update reaches the strategy through
// onOrderUpdate.
void StrategyProxy::processOrderStatusUpdate(const EventPtr& event) {
    const algo::OrderUpdate& update = event->getObject<algo::OrderUpdate>();
    KLOG_INFO(event->toString() << "|orderUpdate=" << update);
    onOrderUpdate(DataManager::toRynOrderUpdate(update));
}

}  // namespace ryn
