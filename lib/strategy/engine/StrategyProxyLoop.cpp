// The dispatch loop of the engine and its queue watchdog.
#include <string>

#include "common/ENO.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"

namespace ryn {

namespace {

bool debugLogging() { return sdkzif::globalLogger().getLevel() >= sdkzif::LOG_LEVEL_DEBUG; }

}  // namespace

int32_t StrategyProxy::waitForShutdown() {
    // The run kind is fixed once the configuration is parsed; the watchdog runs in live mode.
    const bool watchQueue = !isBackTest();
    while (!_terminated.load()) {
        try {
            if (!dispatchNextEvent(watchQueue)) {
                KLOG_INFO("StrategyProxy shut down..");
                terminate(0);
            }
        } catch (const std::exception& error) {
            sdkzif::printConsoleLine(std::string("exception:") + error.what());
            KLOG_ERROR("exception:" << error.what());
            // The run fails: the strategy is told and the failure shown by the exit handler,
            // which the exit event reaches next. An engine that the failing exit handler already
            // terminated has nothing left to tell.
            if (!isTerminated()) exitWithError(ENO_FAIL, error.what());
        }
    }
    KLOG_INFO("exit event loop!!!!");
    return 0;
}

bool StrategyProxy::dispatchNextEvent(bool watchQueue) {
    EventPtr event;
    // The termination flag is tested under the queue's lock before and after every wait, so a
    // terminate that comes just before the wait is not missed, and a spurious wake-up does not
    // end the loop.
    if (!_eventQueue.pop_front(event, sdkzif::TC_SyncQueue<EventPtr>::WAIT_FOREVER,
                               [this] { return _terminated.load(); })) {
        return false;
    }
    dispatch(event);
    if (watchQueue) warnWhenQueueIsLong();
    return true;
}

void StrategyProxy::dispatch(const EventPtr& event) {
    // A null event raises the null-handle error here, which ends the run like any other failure.
    static_cast<void>(event->getEventId());
    if (!debugLogging()) {
        processEvent(event);
        return;
    }
    const int64_t beginMs = sdkzif::TC_TimeUtil::nowMs();
    KLOG_DEBUG("begin prcess event =" << event->getEventName());
    const int32_t result = processEvent(event);
    KLOG_DEBUG("end prcess event elapse=" << (sdkzif::TC_TimeUtil::nowMs() - beginMs) << "|ename="
                                          << event->getEventName() << "|ret=" << result);
}

void StrategyProxy::warnWhenQueueIsLong() {
    const uint64_t size = _eventQueue.size();
    if (!_watchdog.shouldWarn(size)) return;
    const std::string text = "strategy queue size exceeding the limit!current queue size=" + std::to_string(size);
    KLOG_ERROR(text);
    sendCustomMsg(text, CUSTOM_MESSAGE_WARNING);
}

}  // namespace ryn
