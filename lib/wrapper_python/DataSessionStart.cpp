#include "wrapper_python/DataSessionStart.h"

#include <memory>

#include "common/ErrMsg.h"
#include "common/GlobalEnv.h"
#include "common/StrategyException.h"
#include "event/EventNames.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "util/HostPort.h"
#include "util/TC_FileUtil.h"
#include "wrapper_python/DataSessionResources.h"
#include "wrapper_python/SessionEndpoints.h"

namespace ryn {
namespace data {
namespace {

// Set by a successful start, cleared by release; the interpreter's thread only.
bool sessionStarted = false;

constexpr int32_t FIELDS_EXCEED_LIMIT_CODE = 343;

// The session's stores live under the data directory (an empty one is the working directory).
// It is made before anything starts, so that one that cannot be made is refused with its
// reason, instead of every store failing on its own later.
void makeDataDirectory(const std::string& directory) {
    if (directory.empty()) return;
    if (const int32_t error = sdkzif::TC_FileUtil::makeDirsErrorCode(directory)) {
        throw StrategyException("create data directory failed!dir=" + directory, error);
    }
}

// The services started so far are released before the failure reaches the caller.
[[noreturn]] void failStart(const std::string& text) {
    ResManager::getInstance()->terminate();
    throw StrategyException(text);
}

algo::UserRouter logIn(const SessionRequest& request) {
    algo::UserRouter router;
    if (DataManager::getUserRouterInfoSync(request.user, request.password, request.token, request.loginHost,
                                           request.loginPort, router) != 0) {
        failStart("login failed!user=" + request.user);
    }
    return router;
}

void checkFieldLimit(const algo::UserRouter& router, const SessionRequest& request) {
    const int32_t limit = router.user.maxFactorCount;
    if (limit < 0 || static_cast<size_t>(limit) < request.fieldNames.size()) {
        failStart(errorCodeToMsg(FIELDS_EXCEED_LIMIT_CODE) + "limit is " + std::to_string(limit));
    }
}

// The session's pool is the entry of the empty analyzer name.
void storeSymbolPool(StaticConfigManager& config, const SessionRequest& request) {
    config.setSymbols("", request.symbols);
    config.setSymbolSets("", request.symbolSets);
}

void connectClients(DataManager& manager, StaticConfigManager& config, const algo::NodeConfig& node,
                    const SessionRequest& request) {
    const SessionEndpoints endpoints = chooseEndpoints(
        NodeEndpoints{node.barEndPoint, node.dataEndPoint, node.exBarEndPoint, node.exDataEndPoint},
        request.dataEndpoint, request.intranet);
    std::string barHost;
    int32_t barPort = 0;
    parseHostPort(endpoints.bar, barHost, barPort);
    std::string dataHost;
    int32_t dataPort = 0;
    parseHostPort(endpoints.data, dataHost, dataPort);
    config.backTest = true;
    config.dataDir = request.dataDirectory;
    manager.initBarProxy(request.user, barHost, barPort, config.getBarDataPath());
    manager.initDataProxy(request.user, dataHost, dataPort, config.getDataPath());
}

void rebuildStores(DataManager& manager, const std::string& user) {
    const int32_t baseCode = manager.rebuildDataBase(true);
    if (baseCode != 0) {
        failStart("init data failed!user=" + user + "|msg=" + errorCodeToMsg(baseCode));
    }
    const int32_t fieldsCode = manager.getDataProxy().rebuildDataNeeded(true);
    if (fieldsCode != 0) {
        failStart("init data needed failed!user=" + user + "|msg=" + errorCodeToMsg(fieldsCode));
    }
}

}  // namespace

void initialize(const SessionRequest& request) {
    if (sessionStarted) {
        return;
    }
    makeDataDirectory(request.dataDirectory);
    const std::shared_ptr<StaticConfigManager> config = StaticConfigManager::getInstance();
    config->init();
    ResManager::getInstance()->arm();
    // Not the once-per-process set-up of DataManager::initLog: a release stops the logger, and a
    // session started after it logs again.
    GlobalEnv::getInstance()->initLog(false, DataManager::LOG_DIRECTORY);
    initEventNamesAndErrorMessages();
    const std::shared_ptr<DataManager> manager = DataManager::getInstance();
    manager->setDataSessionMode(true);

    const algo::UserRouter router = logIn(request);
    config->setUserRouter(router);
    checkFieldLimit(router, request);
    storeSymbolPool(*config, request);
    manager->getDataProxy().setRequireFields(request.fieldNames);
    connectClients(*manager, *config, router.btNode, request);
    rebuildStores(*manager, request.user);
    sessionStarted = true;
}

void release() {
    ResManager::getInstance()->terminate();
    sessionStarted = false;
}

bool isSessionStarted() { return sessionStarted; }

}  // namespace data
}  // namespace ryn
