// Start-up: from a configuration to an engine ready for its loop. The configuration is parsed,
// logging and the run clock are set up, the strategy checks itself, the user logs in, the server
// node and its addresses are chosen, the strategy-server client connects, the start-up requests
// run, the heartbeat starts, the market data is prepared and the events are registered.
#include <exception>
#include <iostream>

#include "common/Clock.h"
#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "common/GlobalEnv.h"
#include "common/StrategyException.h"
#include "event/EventNames.h"
#include "refdata/ExFactorUtil.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/ServerNodeChoice.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

constexpr size_t BANNER_WIDTH = 60;
constexpr int32_t SIMULATED_CLOCK = 0;
constexpr int32_t WALL_CLOCK = 1;
// The code a start-up ends with when one of its steps raised.
constexpr int32_t START_UP_EXCEPTION_CODE = -1;

std::string banner(const std::string& title) {
    return title + std::string(title.size() < BANNER_WIDTH ? BANNER_WIDTH - title.size() : 0, '-');
}

}  // namespace

int32_t StrategyProxy::initByConfig(const std::string& directory, const std::string& configJson) {
    return startOrStop([&] {
        initEventNamesAndErrorMessages();
        if (configJson.empty()) throw StrategyException("config is empty!");
        StaticConfigManager::getInstance()->parseConfigJson(directory, configJson);
        return initInternal();
    });
}

int32_t StrategyProxy::init(const std::string& configFile) {
    return startOrStop([&] {
        initEventNamesAndErrorMessages();
        if (!sdkzif::TC_FileUtil::exists(configFile, sdkzif::TC_FileUtil::kRegularFileMask)) {
            KLOG_ERROR("config file is not found!confiFile=" << configFile);
            return static_cast<int32_t>(ENO_SDK_CONFIG_FILE_NOTFOUND);
        }
        StaticConfigManager::getInstance()->loadConfig(configFile);
        return initInternal();
    });
}

int32_t StrategyProxy::startOrStop(const std::function<int32_t()>& startUp) {
    // Whatever way a start-up ends short of a ready engine, the threads and connections it
    // started are stopped here, so a failed run never leaves one behind. Termination acts once:
    // a caller that terminates again does nothing. A start-up that failed before it started
    // anything (no configuration file, an empty or unreadable configuration) has nothing to
    // stop: the engine stays startable, so that a corrected start on it runs.
    int32_t code = 0;
    try {
        code = startUp();
    } catch (...) {
        if (hasStartedServices()) terminate(START_UP_EXCEPTION_CODE);
        throw;
    }
    if (code != 0 && hasStartedServices()) terminate(code);
    return code;
}

int32_t StrategyProxy::initInternal() {
    _running.store(true);
    setUpRunEnvironment();
    if (const int32_t code = onInit()) return code;
    if (const int32_t code = loginAndConnect()) return code;
    KLOG_INFO(banner("[initData]"));
    if (const int32_t code = initStrategyInfo()) {
        KLOG_ERROR("initData failed!ret=" << code << ", desc: " << errorCodeToMsg(code));
        return code;
    }
    KLOG_DEBUG("strategy init succ!id=" << StaticConfigManager::getInstance()->getStrategyId());
    startHeartbeat();
    if (const int32_t code = prepareData()) return code;
    if (const int32_t code = prepareEvent()) return code;
    _inited.exchange(true);
    return 0;
}

void StrategyProxy::setUpRunEnvironment() {
    const auto config = StaticConfigManager::getInstance();
    config->init();
    GlobalEnv::getInstance()->initLog(config->console, config->logDir);
    GlobalEnv::getInstance()->setLogLevel(config->logLevel);
    ExFactorUtil::getInstance();
    // A back-test shows the time of the replayed events only; a live run after a back-test in
    // the same process follows the wall clock again.
    Clock::getInstance()->realTimeMode.store(isBackTest() ? SIMULATED_CLOCK : WALL_CLOCK);
}

int32_t StrategyProxy::loginAndConnect() {
    const auto config = StaticConfigManager::getInstance();
    algo::UserRouter router;
    if (const int32_t code = DataManager::getUserRouterInfoSync(config->user, config->passwd, config->token,
                                                                config->host, config->port, router)) {
        return code;
    }
    config->setUserRouter(router);
    const algo::NodeConfig node = selectServerNode(config->getUserRouter(), isBackTest(), config->realRun);
    KLOG_INFO("select node=" << node);
    const ServerEndpoints endpoints = chooseServerEndpoints(node, config->forceIntranet);
    DataManager::getInstance()->setExEndPoint(endpoints.barEndPoint, endpoints.dataEndPoint);
    initStrategyNet(config->user, endpoints.strategyHost, endpoints.strategyPort);
    return 0;
}

}  // namespace ryn
