// The start-up requests to the strategy server: the back-test start (2034), the strategy's
// initial information (664), the back-test parameters (2026), the static configuration (650),
// and the back-test parameter change (1015). Each but the last waits for its reply.

#include "common/Clock.h"
#include <sstream>
#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "event/EventFactory.h"
#include "records/algo/BackTestInfo.h"
#include "records/algo/StrategyInitInfoReq.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"
#include "util/TC_Util.h"
#include "util/platform/ConsoleColour.h"

namespace ryn {

namespace {

// Each request id is paired with the reply id that sendRequestSync waits for.
constexpr int32_t BACK_TEST_CREATE_START_REQ = 2034;
constexpr int32_t BACK_TEST_CREATE_START_RSP = 2035;
constexpr int32_t INIT_INFO_REQ = 664;
constexpr int32_t INIT_INFO_RSP = 665;
constexpr int32_t BACK_TEST_PARAM_REQ = 2026;
constexpr int32_t BACK_TEST_PARAM_RSP = 2027;
constexpr int32_t STATIC_CONF_REQ = 650;
constexpr int32_t STATIC_CONF_RSP = 651;
constexpr int32_t MODIFY_BACK_TEST_PARAM = 1015;
// Reply result that the back-test start reports as an expired strategy; it only changes the
// message, and the code is still returned.
constexpr int32_t EXPIRED_STRATEGY_CODE = 418;
// Returned when processing the init info throws, whatever the exception was.
constexpr int32_t STRATEGY_NOT_EXISTS_CODE = 300;
// Column width that paddedKey pads the back-test info keys to.
constexpr int32_t INFO_KEY_WIDTH = 30;
const std::string RULE(60, '-');
const std::string DEFAULT_CODE_SEPARATOR = "|ret=";
const std::string SPACED_CODE_SEPARATOR = " | ret = ";

// A request failure: logged at ERROR and shown on standard output.
void reportFailure(const std::string& prefix, const std::string& separator, int32_t code) {
    // The message reads prefix, strategy id, separator, code, then ", desc: " and the text for
    // that code; for example, "...strategyid=S1|ret=5, desc: ...".
    const std::string text = prefix + StaticConfigManager::getInstance()->getStrategyId() + separator +
                             std::to_string(code) + ", desc: " + errorCodeToMsg(code);
    KLOG_ERROR(text);
    sdkzif::printConsoleLine(text);
}

// A request of the id tagged with the strategy id; a fresh request id is drawn.
EventPtr makeRequest(int32_t id, const std::string& userId) {
    // The resource name is left empty here; callers that need one set it afterwards.
    return createReqEvent(id, StaticConfigManager::getInstance()->getStrategyId(), userId, std::string());
}

std::string paddedKey(const std::string& key) {
    // For example, "endDate" (7 characters) gets 23 spaces to reach 30; keys of 30 characters or
    // more are left as they are.
    return key + std::string(key.size() < INFO_KEY_WIDTH ? INFO_KEY_WIDTH - key.size() : 0, ' ');
}

}  // namespace

// Returns SYNC_INVALID_REQUEST when no client exists. Otherwise it returns the client's code,
// where zero means a reply arrived in response within START_UP_REQUEST_TIMEOUT_MS.
int32_t StrategyProxy::sendRequestSync(const EventPtr& request, int32_t responseId, EventPtr& response) {
    const std::shared_ptr<RemoteEventClient> client = strategyClient();
    if (!client) return RemoteEventClient::SYNC_INVALID_REQUEST;
    return client->sendRemoteEventSync(request, responseId, response, START_UP_REQUEST_TIMEOUT_MS);
}

// A back-test runs start, init info, then parameters; a live run only fetches init info. The first
// non-zero code stops the sequence.
int32_t StrategyProxy::initStrategyInfo() {
    if (isBackTest()) {
        if (const int32_t code = startBackTestInfoSync()) return code;
    }
    if (const int32_t code = getStrategyInitInfoSync()) return code;
    if (isBackTest()) return getBackTestInfoSync();
    return 0;
}

// The configured dates are sent only when both are set; otherwise the request keeps its default
// dates. A transport failure and a non-zero reply result are reported separately. On success, the
// reply's parameters replace the configured ones, and the trade date is taken from their start
// date.
int32_t StrategyProxy::startBackTestInfoSync() {
    const auto config = StaticConfigManager::getInstance();
    const EventPtr request = makeRequest(BACK_TEST_CREATE_START_REQ, std::string());
    algo::BackTestInfo& info = request->getObject<algo::BackTestInfo>();
    info.backTestId = config->getStrategyId();
    const algo::BackTestParam configured = config->getBtParam();
    if (!configured.startDate.empty() && !configured.endDate.empty()) {
        info.btParam.startDate = configured.startDate;
        info.btParam.endDate = configured.endDate;
    }
    EventPtr response;
    if (const int32_t code = sendRequestSync(request, BACK_TEST_CREATE_START_RSP, response)) {
        reportFailure("start backtest failed, please check strategy exists! strategyid=", DEFAULT_CODE_SEPARATOR, code);
        return code;
    }
    const int32_t result = response->getRspRet();
    if (result == EXPIRED_STRATEGY_CODE) {
        reportFailure("start backtest failed, strategy has expired! strategyid=", DEFAULT_CODE_SEPARATOR, result);
        return result;
    }
    if (result != 0) {
        reportFailure("start backtest failed! strategyid=", DEFAULT_CODE_SEPARATOR, result);
        return result;
    }
    KLOG_INFO("start backtest succ! backTestId=" << info.backTestId);
    const algo::BackTestParam& param = response->getObject<algo::BackTestParam>();
    config->setBtParam(param);
    setTradeDate(sdkzif::TC_Util::toInt(param.startDate));
    return 0;
}

// In a back-test the trade date has already come from the start reply, so the init info's date is
// used only in a live run. The value returned by processStrategyInitInfo is ignored; only an
// exception fails this step, and it is returned as 300.
int32_t StrategyProxy::getStrategyInitInfoSync() {
    const int64_t beginMs = sdkzif::TC_TimeUtil::nowMs();
    const auto config = StaticConfigManager::getInstance();
    const EventPtr request = makeRequest(INIT_INFO_REQ, config->getUserRouter().user.id);
    request->setResName(config->getEventResName());
    EventPtr response;
    if (const int32_t code = sendRequestSync(request, INIT_INFO_RSP, response)) {
        reportFailure("get strategy init info failed, please configure it on the web first!strategyid = ",
                      SPACED_CODE_SEPARATOR, code);
        return code;
    }
    if (!isBackTest()) setTradeDate(response->getObject<algo::StrategyInitInfo>().tradeDate);
    KLOG_INFO("get strategy init info succ! _tradeDate=" << getTradeDate()
                                                         << "|elapse = " << (sdkzif::TC_TimeUtil::nowMs() - beginMs));
    try {
        processStrategyInitInfo(response);
    } catch (const std::exception& error) {
        showInitFailure(std::string("init fail!exception:") + error.what());
        return STRATEGY_NOT_EXISTS_CODE;
    } catch (...) {
        showInitFailure("init fail!");
        return STRATEGY_NOT_EXISTS_CODE;
    }
    return 0;
}

// Prints in red, then restores the normal colour so later console output is unaffected.
void StrategyProxy::showInitFailure(const std::string& text) {
    sdkzif::platform::setConsoleTextAttribute(sdkzif::platform::CONSOLE_ATTRIBUTE_RED);
    sdkzif::printConsoleLine(text + "\n");
    sdkzif::platform::setConsoleTextAttribute(sdkzif::platform::CONSOLE_ATTRIBUTE_NORMAL);
}

// Seeds the clock with the back-test's start timestamp, so simulated time begins there before any
// event is replayed.
int32_t StrategyProxy::getBackTestInfoSync() {
    const auto config = StaticConfigManager::getInstance();
    const EventPtr request = makeRequest(BACK_TEST_PARAM_REQ, std::string());
    request->getObject<algo::BackTestInfo>().backTestId = config->getStrategyId();
    EventPtr response;
    if (const int32_t code = sendRequestSync(request, BACK_TEST_PARAM_RSP, response)) {
        reportFailure("get backtest param failed,please configure it on the web first!strategyid=",
                      DEFAULT_CODE_SEPARATOR, code);
        return code;
    }
    const algo::BackTestParam& param = response->getObject<algo::BackTestParam>();
    config->setBtParam(param);
    Clock::getInstance()->latestEventTime.store(param.startTimestamp);
    return 0;
}

// Only the transport code is checked; the content of the reply is not read.
int32_t StrategyProxy::modifyStrategyStaticConfSync() {
    const auto config = StaticConfigManager::getInstance();
    const EventPtr request = makeRequest(STATIC_CONF_REQ, std::string());
    request->setResName(config->getEventResName());
    request->setObject(config->getStaticConf());
    EventPtr response;
    if (const int32_t code = sendRequestSync(request, STATIC_CONF_RSP, response)) {
        reportFailure("modify strategy conf info failed, please configure it on the web first!strategyid = ",
                      SPACED_CODE_SEPARATOR, code);
        return code;
    }
    return 0;
}

// The trade date is set before the dates are validated. The comparison is between strings, so it
// orders dates correctly only when both have the same fixed-width digit form. Equal dates pass.
// When it throws, nothing has been sent, and the event is not waited for.
void StrategyProxy::modifyBackTestParam() {
    const algo::BackTestParam param = StaticConfigManager::getInstance()->getBtParam();
    setTradeDate(sdkzif::TC_Util::toInt(param.startDate));
    KLOG_INFO("backtest param=" << param);
    if (param.endDate < param.startDate) {
        throw StrategyException("backtest start_date:" + param.startDate + " must less than end_date:" + param.endDate);
    }
    const EventPtr event = createEvent(MODIFY_BACK_TEST_PARAM);
    event->setObject(param);
    sendStrategyEvent(event);
    KLOG_INFO("get backtest param succ!backtest param=" << param);
    std::ostringstream info;
    info << RULE << "\n"
         << "BackTest Info:\n"
         << paddedKey("backTestId") << param.backTestId << "\n"
         << paddedKey("commission") << param.commission << "\n"
         << paddedKey("startDate") << param.startDate << "\n"
         << paddedKey("endDate") << param.endDate;
    sdkzif::printConsoleLine(info.str());
}

// Stores the init info in the data manager.
void StrategyProxy::storeStrategyInitInfo(const algo::StrategyInitInfo& initInfo) {
    DataManager::getInstance()->setStrategyInitInfo(initInfo);
}

int32_t StrategyProxy::processStrategyInitInfo(const EventPtr& event) {
    const algo::StrategyInitInfo& initInfo = event->getObject<algo::StrategyInitInfo>();
    // Stored first, so the data manager already holds the info when the strategy's callback runs.
    storeStrategyInitInfo(initInfo);
    return onProcessStrategyInitInfo(initInfo);
}

}  // namespace ryn
