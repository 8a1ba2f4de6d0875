/*
 * Loads a JSON configuration text into the document's ConfigurationValues part. It also keeps the
 * run parameters that callers set while running: the user router, the back-test parameters, the
 * static strategy configuration, the match times and the per-analyzer symbol lists.
 * parseConfigJson uses the helpers in the unnamed namespace to read the text into a copy, checks
 * the instance id and makes the data directory; only then does it store the copy. The
 * run-parameter accessors copy values in and out under runParametersMutex_, and the update methods
 * apply a callback in place under the same lock. Commission and match intervals are written to
 * both staticConf_ and btParam_.
 */
#include "strategy/config/StaticConfigManager.h"

#include <json/json.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "common/StrategyException.h"
#include "common/TimeUnits.h"
#include "strategy/config/ConfigSecretMask.h"
#include "strategy/config/DataManagerCreator.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"
#include "util/Int32Narrowing.h"
#include "util/TC_Util.h"
#include "util/platform/PathJoin.h"

namespace ryn {

namespace {

using sdkzif::TC_Util;

// Bar-type codes written into the first match interval's barType. getMatchInterval maps them back
// to seconds and reads any code other than minute or tick as days.
constexpr int32_t kTickBarType = 4;
constexpr int32_t kMinuteBarType = 2;
constexpr int32_t kDailyBarType = 0;

// kNoMatchInfo is thrown by the interval and time-range getters while staticConf_ holds no
// interval; kTimeFormatError prefixes each malformed range that setMatchTimeRanges skips.
const char* const kNoMatchInfo = "can't get any match info!!";
const char* const kTimeFormatError = "time format is error:  ";

// A sub-directory of `parent`, ending with '/' so that file names can be appended.
std::string subDirectory(const std::string& parent, const std::string& name) {
    // getBarDataPath joins without this trailing '/', so its path ends in "bar" rather than
    // "bar/".
    return sdkzif::joinPath(parent, name) + '/';
}

// The JSON text as a value; a text the reader rejects (or nests beyond the reader's limit)
// raises the load error, whose copy of the text hides the secrets.
Json::Value parseDocument(const std::string& text) {
    Json::Value root;
    bool parsed = false;
    try {
        Json::Reader reader;
        parsed = reader.parse(text, root, true);
    } catch (const std::exception&) {
        // A reader exception is folded into the same failure as a rejected text.
        parsed = false;
    }
    // The message carries the masked copy because the raw text may hold passwd and token; -1 is
    // the error code handed to the exception.
    if (!parsed) throw StrategyException("Strategy load json:" + maskConfigSecrets(text) + ", error.", -1);
    return root;
}

// Keys 1 to 11 of the key table: logging, servers and credentials.
void readServerKeys(Json::Value& root, ConfigurationValues& config) {
    // root is non-const, so looking up an absent key adds a null member. A null reads as an empty
    // string, 0 or false, so an absent key clears any earlier value (the salt below is the
    // exception).
    config.logLevel = TC_Util::upper(root["loglevel"].asString());
    config.console = root["console"].asBool();
    config.host = root["host"].asString();
    config.port = root["port"].asInt();
    config.dataHost = root["data_host"].asString();
    config.dataPort = root["data_port"].asInt();
    config.barHost = root["bar_host"].asString();
    config.barPort = root["bar_port"].asInt();
    config.user = root["user"].asString();
    config.passwd = root["passwd"].asString();
    config.token = root["token"].asString();
    const std::string passwordSalt = root["password_salt"].asString();
    // An absent or empty salt keeps the one the copy already holds: the member default on a first
    // parse, otherwise the previously loaded salt.
    if (!passwordSalt.empty()) config.passwordSalt = passwordSalt;
}

void readTimeOut(Json::Value& root, ConfigurationValues& config) {
    const int32_t timeOut = root["time_out"].asInt();
    // Example: 5000, or an absent key read as 0, gives 15000; 20000 stays 20000.
    config.timeOut = std::max(timeOut, ConfigurationValues::MIN_TIME_OUT_MS);
}

// Only an array is read; a later entry of the same name replaces an earlier one, and names the
// text does not list keep what an earlier parse stored.
void readStrategies(Json::Value& root, ConfigurationValues& config) {
    Json::Value& strategies = root["strategies"];
    if (!strategies.isArray()) return;
    for (Json::ArrayIndex index = 0; index < strategies.size(); ++index) {
        Json::Value& entry = strategies[index];
        // An entry without a "name" is stored under the empty name.
        config.strategies[entry["name"].asString()] = entry["strategy"].asString();
    }
}

// The text is always kept; hours:minutes (empty fields dropped, no range check) set the seconds.
void readDailyCloseTime(Json::Value& root, ConfigurationValues& config) {
    config.dailyCloseTimeText = root["force_daily_close_time"].asString();
    // An empty or malformed time replaces the text but leaves dailyCloseTime at the value it held
    // before this parse.
    if (config.dailyCloseTimeText.empty()) return;
    const std::vector<std::string> fields = TC_Util::split(config.dailyCloseTimeText, ":", false);
    // Example: "14::50" loses its empty field and reaches hmToSeconds as 14 and 50; "14:50:00" has
    // three fields and is ignored.
    if (fields.size() != 2) return;
    config.dailyCloseTime = DateUtil::hmToSeconds(TC_Util::toInt(fields[0]), TC_Util::toInt(fields[1]));
}

void readSwitchesAndRetries(Json::Value& root, ConfigurationValues& config) {
    config.forceBeforeMarketOpen = root["force_before_market_open"].asBool();
    config.forceIntranet = root["force_intranet"].asBool();
    readDailyCloseTime(root, config);
    const int32_t socketRetryInterval = root["socket_retry_interval"].asInt();
    // Zero, negative or absent values (read as 0) keep the previous setting, which is 3000 ms on a
    // first parse.
    if (socketRetryInterval > 0) config.socketRetryInterval = socketRetryInterval;
    const int32_t fetchDataRetryCount = root["fetch_data_retry_count"].asInt();
    // A count must also be positive to replace the held one (60 on a first parse).
    if (fetchDataRetryCount > 0) config.fetchDataRetryCount = fetchDataRetryCount;
}

// Hours and minutes of "HH:MM" (empty fields dropped); false unless there are exactly two.
bool splitHoursAndMinutes(const std::string& text, int32_t& hours, int32_t& minutes) {
    const std::vector<std::string> fields = TC_Util::split(text, ":", false);
    if (fields.size() != 2) return false;
    hours = TC_Util::toInt(fields[0]);
    minutes = TC_Util::toInt(fields[1]);
    return true;
}

std::string twoDigits(int64_t value) {
    // Example: 7 gives "07" and 23 gives "23"; a value of 100 or more keeps all its digits.
    return (value < 10 ? "0" : "") + TC_Util::toString(value);
}

}  // namespace

StaticConfigManager::StaticConfigManager() = default;

StaticConfigManager::~StaticConfigManager() = default;

bool StaticConfigManager::init() {
    // Runs the market-data store's installed creator, if one is installed, before the document is
    // used. Unless that step throws, the result is true.
    DataManagerCreator::ensureCreated();
    return true;
}

void StaticConfigManager::loadConfig(const std::string& fileName) {
    // The directory already ends with '/', so it is handed on as it is.
    parseConfigJson(sdkzif::TC_FileUtil::getDirectory(fileName), sdkzif::TC_FileUtil::readAll(fileName));
}

void StaticConfigManager::parseConfigJson(const std::string& directory, const std::string& text) {
    // The keys are read into a copy that replaces the values only once the whole text has been
    // read: a text that fails part-way (malformed, a value of the wrong type, no instance id)
    // stores none of its keys, so that a corrected start after a failed one begins from the
    // document a first start finds.
    ConfigurationValues parsed = *this;
    // confDir keeps the directory exactly as passed; logDir and dataDir below are derived from it.
    parsed.confDir = directory;
    Json::Value root = parseDocument(text);
    readServerKeys(root, parsed);
    readTimeOut(root, parsed);
    readStrategies(root, parsed);
    // An absent instance_id reads as empty and raises the first error; a one-character id is
    // logged and then raises the second.
    const std::string id = root["instance_id"].asString();
    if (id.empty()) throw StrategyException("InstantsId is empty");
    if (id.size() < 2) {
        KLOG_ERROR("InstantsId=" << id);
        throw StrategyException("InstantsId error");
    }
    // The size checks above guarantee the two characters setInstanceId needs; backTest and realRun
    // follow from the suffix here.
    parsed.setInstanceId(id);
    readSwitchesAndRetries(root, parsed);
    parsed.logDir = subDirectory(directory, "logs");
    parsed.dataDir = subDirectory(directory, "data");
    // The caches report a directory that cannot be made when they use it.
    if (!sdkzif::TC_FileUtil::exists(parsed.dataDir, sdkzif::TC_FileUtil::kDirectoryMask)) {
        // The directory is made after every read that can throw, so a rejected text creates no
        // directory.
        sdkzif::TC_FileUtil::makeDirs(parsed.dataDir);
    }
    // Only the ConfigurationValues base is assigned, so the router, back-test parameters, match
    // times and symbol pools survive a reload. This assignment does not take runParametersMutex_.
    static_cast<ConfigurationValues&>(*this) = std::move(parsed);
}

void StaticConfigManager::setUserRouter(const algo::UserRouter& userRouter) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    router_ = userRouter;
}

algo::UserRouter StaticConfigManager::getUserRouter() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return router_;
}

// The date is kept as decimal text in btParam_.startDate; getBTStartDate turns it back into an int
// with toInt.
void StaticConfigManager::setBTStartDate(int32_t date) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    btParam_.startDate = TC_Util::toString(date);
}

int32_t StaticConfigManager::getBTStartDate() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return TC_Util::toInt(btParam_.startDate);
}

void StaticConfigManager::setBTEndDate(int32_t date) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    btParam_.endDate = TC_Util::toString(date);
}

int32_t StaticConfigManager::getBTEndDate() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return TC_Util::toInt(btParam_.endDate);
}

void StaticConfigManager::setBTSlippage(int32_t slippage) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    btParam_.slippage = slippage;
}

int32_t StaticConfigManager::getBTSlippage() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return btParam_.slippage;
}

void StaticConfigManager::setCommission(double rate) {
    // Example: a rate of 0.25 is stored as 2500 in both copies and read back as 0.25. The product
    // is computed before the lock is taken.
    const double tenThousandths = rate * 10000.0;
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    btParam_.commission = tenThousandths;
    staticConf_.commission = tenThousandths;
}

double StaticConfigManager::getCommission() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    // The back-test copy is read during a back-test and the static configuration otherwise.
    // setBtParam or setStaticConf can replace one copy alone, after which the two may differ.
    return (backTest ? btParam_.commission : staticConf_.commission) / 10000.0;
}

algo::BarInterval& StaticConfigManager::firstMatchIntervalLocked() {
    // Callers hold runParametersMutex_. An empty list gets a default-constructed interval, so a
    // setter always has one to write.
    if (staticConf_.gran.empty()) staticConf_.gran.emplace_back();
    return staticConf_.gran.front();
}

const algo::BarInterval& StaticConfigManager::existingFirstMatchIntervalLocked() const {
    // Getters never create an interval: before any setter has run, or after a configuration
    // without intervals is set, they throw kNoMatchInfo.
    if (staticConf_.gran.empty()) throw StrategyException(kNoMatchInfo);
    return staticConf_.gran.front();
}

void StaticConfigManager::setMatchInterval(int64_t seconds) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    algo::BarInterval& interval = firstMatchIntervalLocked();
    // Example: 0 seconds keeps the tick type with interval 0; 300 gives the minute type with 5;
    // 172800 gives the daily type with 2. 90 gives 1 minute, so getMatchInterval later returns 60.
    interval.barType = kTickBarType;
    interval.interval = 0;
    if (seconds != 0) {
        if (seconds < kSecondsPerDay) {
            interval.barType = kMinuteBarType;
            interval.interval = sdkzif::clampedToInt32(seconds / kSecondsPerMinute);
        } else {
            interval.barType = kDailyBarType;
            // clampedToInt32 bounds the quotient, which for a very large int64 can exceed the
            // int32 range.
            interval.interval = sdkzif::clampedToInt32(seconds / kSecondsPerDay);
        }
    }
    // The whole interval list is copied so the back-test parameters match the static configuration
    // after this change.
    btParam_.gran = staticConf_.gran;
}

int64_t StaticConfigManager::getMatchInterval() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    const algo::BarInterval& interval = existingFirstMatchIntervalLocked();
    // Any bar type other than minute or tick, including one set through setStaticConf, is read as
    // days.
    if (interval.barType == kMinuteBarType) return static_cast<int64_t>(interval.interval) * kSecondsPerMinute;
    if (interval.barType == kTickBarType) return 0;
    return static_cast<int64_t>(interval.interval) * kSecondsPerDay;
}

void StaticConfigManager::setMatchTimeRanges(const std::map<std::string, std::string>& ranges) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    // The raw texts are stored first, even when some pairs below fail to parse.
    firstMatchIntervalLocked().timeRanges = ranges;
    btParam_.gran = staticConf_.gran;
    // std::map visits the ranges in text order, so "13:00" is parsed before "9:30". matchTimes_ is
    // appended to and not cleared here, so each call adds to the ranges of earlier ones.
    for (const auto& range : ranges) {
        MatchTimeRange parsed;
        if (!splitHoursAndMinutes(range.first, parsed.startHour, parsed.startMinute)) {
            // A malformed start or end is logged, and only that pair is skipped.
            KLOG_ERROR(kTimeFormatError << range.first);
            continue;
        }
        if (!splitHoursAndMinutes(range.second, parsed.endHour, parsed.endMinute)) {
            KLOG_ERROR(kTimeFormatError << range.second);
            continue;
        }
        matchTimes_.push_back(parsed);
    }
}

std::map<std::string, std::string> StaticConfigManager::getMatchTimeRanges() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return existingFirstMatchIntervalLocked().timeRanges;
}

std::vector<StaticConfigManager::MatchTimeRange> StaticConfigManager::getMatchTimes() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return matchTimes_;
}

void StaticConfigManager::setSessionTime(int32_t clockKey, const std::string& hoursAndMinutes,
                                         const char* errorMessage) {
    const std::vector<int32_t> fields = TC_Util::splitInts(hoursAndMinutes, ":", false);
    // Compared unsigned, so a negative hour or minute is refused too.
    if (fields.size() != 2 || static_cast<uint32_t>(fields[0]) > 23 || static_cast<uint32_t>(fields[1]) > 59) {
        throw StrategyException(errorMessage);
    }
    const int64_t seconds = DateUtil::hmToSeconds(fields[0], fields[1]);
    // Only the store needs the lock; the parsing and checks above touch no shared state.
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    staticConf_.prepareData.mstClockSec[clockKey] = seconds;
}

std::string StaticConfigManager::getSessionTime(int32_t clockKey) {
    int64_t seconds = 0;
    {
        std::lock_guard<std::mutex> lock(runParametersMutex_);
        seconds = staticConf_.prepareData.mstClockSec[clockKey];
    }
    // Example: 34200 seconds gives hours 9 and minutes 30, returned as "09:30".
    const int64_t hours = seconds / kSecondsPerHour;
    const int64_t minutes = (seconds % kSecondsPerHour) / kSecondsPerMinute;
    return twoDigits(hours) + ":" + twoDigits(minutes);
}

void StaticConfigManager::setPreMarketTime(const std::string& hoursAndMinutes) {
    setSessionTime(PRE_MARKET_CLOCK_KEY, hoursAndMinutes, "Please set right pre market time param!");
}

void StaticConfigManager::setClosingTime(const std::string& hoursAndMinutes) {
    setSessionTime(CLOSING_CLOCK_KEY, hoursAndMinutes, "Please set right closing time param!");
}

std::string StaticConfigManager::getPreMarketTime() { return getSessionTime(PRE_MARKET_CLOCK_KEY); }

std::string StaticConfigManager::getClosingTime() { return getSessionTime(CLOSING_CLOCK_KEY); }

std::string StaticConfigManager::getBarDataPath() const {
    // This path has no trailing '/'. The directory is made on every call, although the method is
    // const.
    const std::string path = sdkzif::joinPath(dataDir, "bar");
    // The cache reports a directory that cannot be made when it opens its files.
    sdkzif::TC_FileUtil::makeDirs(path);
    return path;
}

void StaticConfigManager::setAlgoParam(const AlgoParam& param) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    algoParam_ = param;
}

AlgoParam StaticConfigManager::getAlgoParam() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return algoParam_;
}

void StaticConfigManager::setMatchPeriod(const MatchPeriod& period) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    matchPeriod_ = period;
}

MatchPeriod StaticConfigManager::getMatchPeriod() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return matchPeriod_;
}

void StaticConfigManager::setSymbolSets(const std::string& analyzerName,
                                        const std::vector<std::string>& symbolSets) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    // operator[] adds an entry for an analyzer seen for the first time, and that entry's other
    // list stays empty.
    symbolPool_[analyzerName].symbolSets = symbolSets;
}

void StaticConfigManager::setSymbols(const std::string& analyzerName, const std::vector<std::string>& symbols) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    symbolPool_[analyzerName].symbols = symbols;
}

std::vector<std::string> StaticConfigManager::getSymbolSets(const std::string& analyzerName) const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    // find is used so that looking up an unknown analyzer adds nothing and yields an empty list.
    const auto found = symbolPool_.find(analyzerName);
    return found == symbolPool_.end() ? std::vector<std::string>() : found->second.symbolSets;
}

std::vector<std::string> StaticConfigManager::getSymbols(const std::string& analyzerName) const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    const auto found = symbolPool_.find(analyzerName);
    return found == symbolPool_.end() ? std::vector<std::string>() : found->second.symbols;
}

void StaticConfigManager::visitSymbolLists(const SymbolListVisitor& visitor,
                                           std::vector<std::string> AnalyzerSymbols::*list) const {
    // The pairs are copied under the lock and the visitor runs after the lock is released. A
    // visitor may therefore call back into this object without deadlocking, but changes made
    // meanwhile are not seen.
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    {
        std::lock_guard<std::mutex> lock(runParametersMutex_);
        lists.reserve(symbolPool_.size());
        // list is a pointer to member that selects either symbolSets or symbols from each entry.
        for (const auto& entry : symbolPool_) lists.emplace_back(entry.first, entry.second.*list);
    }
    for (const auto& entry : lists) visitor(entry.first, entry.second);
}

void StaticConfigManager::visitSymbolSets(const SymbolListVisitor& visitor) const {
    visitSymbolLists(visitor, &AnalyzerSymbols::symbolSets);
}

void StaticConfigManager::visitSymbols(const SymbolListVisitor& visitor) const {
    visitSymbolLists(visitor, &AnalyzerSymbols::symbols);
}

algo::StrategyStaticConf StaticConfigManager::getStaticConf() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return staticConf_;
}

void StaticConfigManager::setStaticConf(const algo::StrategyStaticConf& conf) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    // Replaces the whole static configuration, including gran and commission, without updating
    // their copies in btParam_.
    staticConf_ = conf;
}

void StaticConfigManager::updateStaticConf(const std::function<void(algo::StrategyStaticConf&)>& change) {
    // change runs while the lock is held, so it must not call any locking member of this object;
    // std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    change(staticConf_);
}

algo::BackTestParam StaticConfigManager::getBtParam() const {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    return btParam_;
}

void StaticConfigManager::setBtParam(const algo::BackTestParam& param) {
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    btParam_ = param;
}

void StaticConfigManager::updateBtParam(const std::function<void(algo::BackTestParam&)>& change) {
    // As with updateStaticConf, change runs under the lock and must not call back into a locking
    // member.
    std::lock_guard<std::mutex> lock(runParametersMutex_);
    change(btParam_);
}

}  // namespace ryn
