// The login of the whole system, the service endpoints taken from its answer, the forwarders that
// connect the data clients, and the data session's log set-up.
#include <sstream>

#include "common/ErrMsg.h"
#include "common/GlobalEnv.h"
#include "common/ModuleVersion.h"
#include "event/EventFactory.h"
#include "event/RemoteEventClient.h"
#include "records/algo/UserRouterReq.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "util/ConsoleLine.h"
#include "util/Md5.h"
#include "util/TC_Logger.h"
#include "util/TC_Util.h"

namespace ryn {

namespace {

constexpr int32_t LOGIN_REQ_ID = 123;
constexpr int32_t LOGIN_RSP_ID = 124;
constexpr int32_t LOGIN_TIME_OUT_MS = 3000;

// Set by the first initLog; the log set-up runs once per process.
bool logInitialised = false;

EventPtr loginRequest(const std::string& user, const std::string& password, const std::string& token) {
    EventPtr request = createReqEvent(LOGIN_REQ_ID, "", "", "");
    algo::UserRouterReq& fields = request->getObject<algo::UserRouterReq>();
    fields.user = user;
    if (!password.empty()) fields.password = DataManager::encodePassword(password);
    fields.token = token;
    fields.version = MODULE_VERSION;
    return request;
}

// The failure line goes to the console and to the log; it names the user, never a secret.
void reportLoginFailure(const std::string& head, const std::string& user, int32_t code) {
    std::ostringstream line;
    line << head << user << " | ret = " << code << ", desc: " << errorCodeToMsg(code);
    sdkzif::printConsoleLine(line.str());
    KLOG_ERROR(line.str());
}

// "host:port" split at ':' with empty fields dropped; false unless there are two fields.
bool parseEndPoint(const std::string& text, std::string& host, int32_t& port) {
    const std::vector<std::string> fields = sdkzif::TC_Util::split(text, ":", false);
    if (fields.size() != 2) return false;
    host = fields[0];
    port = sdkzif::TC_Util::toInt(fields[1]);
    return true;
}

}  // namespace

std::string DataManager::encodePassword(const std::string& password) {
    const std::string salt = StaticConfigManager::getInstance()->passwordSalt;
    return sdkzif::md5Hex(sdkzif::md5Hex(password) + salt);
}

int32_t DataManager::getUserRouterInfoSync(const std::string& user, const std::string& password,
                                           const std::string& token, const std::string& host, int32_t port,
                                           algo::UserRouter& router) {
    const EventPtr request = loginRequest(user, password, token);
    auto client = std::make_shared<RemoteEventClient>();
    client->init("UserLogin", user, host, port, nullptr, nullptr, nullptr, false);
    client->setCloseFlag(false);
    EventPtr response;
    const int32_t sent = client->sendRemoteEventSync(request, LOGIN_RSP_ID, response, LOGIN_TIME_OUT_MS);
    client->stop();
    if (sent != 0) {
        reportLoginFailure("user login failed! user = ", user, sent);
        return sent;
    }
    const int32_t code = response->getRspRet();
    if (code != 0) {
        reportLoginFailure("user login failed!user = ", user, code);
        return code;
    }
    router = response->getObject<algo::UserRouter>();
    // The record's JSON form shows the password and the token as "***".
    KLOG_DEBUG("user router info: " << router.writeToJsonString());
    return 0;
}

void DataManager::setExEndPoint(const std::string& barEndPoint, const std::string& dataEndPoint) {
    KLOG_INFO("barEndPoint=" << barEndPoint << "|dataEndPoint=" << dataEndPoint);
    parseEndPoint(barEndPoint, _barHost, _barPort);
    parseEndPoint(dataEndPoint, _dataHost, _dataPort);
}

void DataManager::initSignalProxy(const std::string& user, const std::string& host, int32_t port,
                                  std::function<void(const algo::KBar&)> barCallback) {
    _signalProxy->initSignalProxy(user, host, port, std::move(barCallback));
}

void DataManager::initBarProxy(const std::string& user, const std::string& host, int32_t port,
                               const std::string& barCachePath) {
    _signalProxy->initSignalProxy(user, host, port, barCachePath);
}

bool DataManager::initLog() {
    if (logInitialised) return false;
    GlobalEnv::getInstance()->initLog(false, LOG_DIRECTORY);
    logInitialised = true;
    return true;
}

void DataManager::setLogLevel(const std::string& levelName) {
    GlobalEnv::getInstance()->setLogLevel(sdkzif::TC_Util::upper(levelName));
}

}  // namespace ryn
