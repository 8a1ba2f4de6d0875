// How a run ends: exit requests through the queue, the exit handler, and termination.

#include "common/ErrMsg.h"
#include "common/GlobalEnv.h"
#include "event/EventFactory.h"
#include "records/StrategyExitText.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/ManagerThread.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeProvider.h"

namespace ryn {

StrategyProxy::~StrategyProxy() { stopCallersBeforeDestruction(); }

void StrategyProxy::stopCallersBeforeDestruction() {
    if (!_terminated.exchange(true) && _running.load()) stopServices();
    if (_heartbeatStarted.exchange(false)) ManagerThread::getInstance()->release(this);
    EventTimer::stop();
}

void StrategyProxy::startHeartbeat() {
    ManagerThread* heartbeat = ManagerThread::getInstance();
    heartbeat->setEngine(this);
    heartbeat->setInited(true);
    _heartbeatStarted.store(true);
    heartbeat->start();
}

namespace {

EventPtr exitEvent(int32_t code, const std::string& message) {
    algo::ExternalStrategyExit exitInfo;
    exitInfo.code = code;
    exitInfo.msg = message;
    EventPtr event = createEvent(StrategyProxy::EXIT_EVENT_ID);
    event->setObject(exitInfo);
    return event;
}

}  // namespace

void StrategyProxy::exitStrategy(int32_t code, bool immediately) {
    if (immediately) {
        terminate(code);
        return;
    }
    const EventPtr event = exitEvent(code, errorCodeToMsg(code));
    noteExitRequest(event, false);
    _eventQueue.push_back(event);
}

void StrategyProxy::exitWithError(int32_t code, const std::string& message) {
    const EventPtr event = exitEvent(code, message);
    noteExitRequest(event, true);
    _eventQueue.push_front(EventPtr(event));
}

void StrategyProxy::noteExitRequest(const EventPtr& event, bool first) {
    {
        std::lock_guard<std::mutex> lock(_exitRequestMutex);
        if (first || !_requestedExit) _requestedExit = event;
    }
    // The loop may be held inside a handler that waits for the data services (a trade date's
    // bars, a retry of the bar host): those waits end now, so the loop reaches the exit.
    DataManager::getInstance()->stopForExit();
}

bool StrategyProxy::runRequestedExit() {
    EventPtr event;
    {
        std::lock_guard<std::mutex> lock(_exitRequestMutex);
        event = _requestedExit;
    }
    if (!event || isTerminated()) return false;
    processExit(event);
    return true;
}

void StrategyProxy::processExit(const EventPtr& event) {
    const algo::ExternalStrategyExit exitInfo = event->getObject<algo::ExternalStrategyExit>();
    KLOG_INFO(event->toString() << "|exitInfo: " << strategyExitText(exitInfo));
    try {
        onStrategyExit(exitInfo);
    } catch (const std::exception&) {
        // The run ends all the same. Terminated here, the loop only shows the failure: asking
        // for another exit would call the same failing callback again.
        terminate(0);
        throw;
    }
    if (exitInfo.code != 0) {
        sdkzif::printConsoleLine("Strategy exit exception !!!code=" + std::to_string(exitInfo.code) + "[" + exitInfo.msg +
                                 "]");
    }
    terminate(0);
}

void StrategyProxy::terminate(int32_t code) {
    if (_terminated.exchange(true)) return;
    KLOG_INFO("strategy terminate...");
    if (code == 0) {
        try {
            onTerminate();
        } catch (...) {
            // The services must stop whatever the strategy's callback did; its error goes on
            // to the caller once they have.
            stopServices();
            throw;
        }
    }
    stopServices();
}

void StrategyProxy::stopServices() {
    // The loop is woken first, the threads joined after; the clients stop before the logger, the
    // logger before the time provider that its line heads read. No lock is held here: stopping a
    // client waits for its I/O callbacks, which take the queue's lock.
    _eventQueue.notifyAll();
    if (const std::shared_ptr<RemoteEventClient> client = strategyClient()) client->stop();
    EventTimer::stop();
    ManagerThread::getInstance()->terminate();
    stopDataServices();
    GlobalEnv::getInstance()->stopLog();
    sdkzif::TC_TimeProvider::getInstance()->terminate();
}

void StrategyProxy::stopDataServices() {
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    // The data-host side first: the bar-host side joins the back-test preparation thread, which
    // may be fetching fields from the data host, retrying while it is not ready, for as long as
    // the data-host client runs.
    dataManager->terminateDataProxy();
    dataManager->terminateSignalProxy();
}

}  // namespace ryn
