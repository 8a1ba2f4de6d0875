// The calendar store: its rebuild, the session keys and the direct lookups.
#include "refdata/MarketSessionManager.h"

#include <ctime>

#include "common/CommonDefine.h"
#include "common/DateFormat.h"
#include "common/DateUtil.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"
#include "util/TC_Util.h"

namespace ryn {

namespace {

// Shared by sessionKeysOf and getSessionKey, so stored and looked-up keys match: marketName "M"
// and exchange "X" give "M-X", and with item "A" give "M-X-A".
const std::string kKeySeparator = "-";
// setData stores only days with this flag, and isTradingDay checks it again on lookup.
const int32_t kTradingDayFlag = 1;
// A run of weekend days is at most two long; the bound only guards against a text that never
// parses as a date.
const int32_t kMaxWeekendSteps = 7;

// The session keys of a stored session: the plain key for the whole exchange, else one per item.
std::vector<std::string> sessionKeysOf(const algo::MarketOpenSession& session) {
    const std::string plainKey = session.marketName + kKeySeparator + session.exchange;
    // A session without items covers the whole exchange under the plain key; otherwise it is filed
    // only under its per-item keys, not under the plain one.
    if (session.symbols.empty()) return {plainKey};
    std::vector<std::string> keys;
    keys.reserve(session.symbols.size());
    for (const std::string& item : session.symbols) keys.push_back(plainKey + kKeySeparator + item);
    return keys;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix matches any text; a prefix longer than the text never matches, since compare
    // sees the shorter text as different.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool listsFlag(const std::vector<int32_t>& flags, int32_t flag) {
    for (const int32_t candidate : flags) {
        if (candidate == flag) return true;
    }
    return false;
}

}  // namespace

MarketSessionManager::~MarketSessionManager() {
    // Waits for a reader that may still be inside a lookup before the members go.
    std::lock_guard<std::mutex> lock(mutex_);
}

void MarketSessionManager::setData(const std::vector<algo::MarketOpenSession>& sessions,
                                   const std::vector<algo::TradingDay>& tradingDays) {
    std::unordered_map<std::string, int64_t> marketOpenTimeSec;
    std::unordered_map<std::string, int64_t> marketCloseTimeSec;
    std::unordered_map<std::string, SessionSchedules> sessionOpenDateInfos;
    std::unordered_map<std::string, std::unordered_set<int32_t>> sessionNightCloseDates;
    std::unordered_map<std::string, TradingDayMap> marketTradingDays;

    for (const algo::MarketOpenSession& session : sessions) {
        for (const std::string& key : sessionKeysOf(session)) {
            // Night-close dates of every session sharing a key are merged into one set.
            std::unordered_set<int32_t>& nightCloseDates = sessionNightCloseDates[key];
            nightCloseDates.insert(session.specialDates.begin(), session.specialDates.end());
            SessionSchedules& schedules = sessionOpenDateInfos[key];
            // The default schedule comes from the last session with this key.
            schedules.first = session.openDateInfo;
            // A date already present keeps its earlier schedule.
            schedules.second.insert(session.dateOpenInfos.begin(), session.dateOpenInfos.end());
        }
        const algo::OpenDateInfo& info = session.openDateInfo;
        // Open and close seconds are gathered per marketName over all its exchanges. The close
        // starts at 0 and only rises, so closes of 54000 and 10800 give 54000, and a market whose
        // closes are all negative keeps 0.
        int64_t& open = marketOpenTimeSec[session.marketName];  // 0 counts as no value yet
        if (open == 0 || info.openSecond < open) open = info.openSecond;
        int64_t& close = marketCloseTimeSec[session.marketName];
        if (info.closeSecond > close) close = info.closeSecond;
    }
    for (const algo::TradingDay& day : tradingDays) {
        // Days with any other flag are dropped; a repeated date of a market keeps the last record.
        if (day.tradeFlag == kTradingDayFlag) marketTradingDays[day.tradeMarket][day.date] = day;
    }

    KLOG_DEBUG("Update tradingDays size: " << tradingDays.size() << "|_marketOpenTimeSec = "
                                           << sdkzif::TC_Util::toString(marketOpenTimeSec)
                                           << "|_marketCloseTimeSec=" << sdkzif::TC_Util::toString(marketCloseTimeSec));

    // The copies are made before locking, so the lock covers only the swaps.
    std::vector<algo::MarketOpenSession> sessionsCopy(sessions);
    std::vector<algo::TradingDay> tradingDaysCopy(tradingDays);
    std::lock_guard<std::mutex> lock(mutex_);
    _marketSessions.swap(sessionsCopy);
    _tradingDays.swap(tradingDaysCopy);
    _marketOpenTimeSec.swap(marketOpenTimeSec);
    _marketCloseTimeSec.swap(marketCloseTimeSec);
    _sessionOpenDateInfos.swap(sessionOpenDateInfos);
    _sessionNightCloseDates.swap(sessionNightCloseDates);
    _marketTradingDays.swap(marketTradingDays);
    // The old contents are released by the locals' destructors after the lock is dropped.
}

bool MarketSessionManager::isTradingDay(const std::string& date, const std::string& market) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto days = _marketTradingDays.find(market);
    if (days == _marketTradingDays.end()) return false;
    // The date text must equal the stored key exactly; an unknown market has no trading days.
    const auto day = days->second.find(date);
    return day != days->second.end() && day->second.tradeFlag == kTradingDayFlag;
}

bool MarketSessionManager::isTradingDay(int32_t date, const std::string& market) {
    // std::to_string adds no padding, so only a full eight-digit value matches a stored key.
    return isTradingDay(std::to_string(date), market);
}

int64_t MarketSessionManager::getMarketOpenTimeSec(const std::string& market) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = _marketOpenTimeSec.find(market);
        if (found != _marketOpenTimeSec.end()) return found->second;
    }
    KLOG_ERROR("market open time not found!" << market);
    return 0;
}

int64_t MarketSessionManager::getMarketCloseTimeSec(const std::string& market) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = _marketCloseTimeSec.find(market);
        if (found != _marketCloseTimeSec.end()) return found->second;
    }
    KLOG_ERROR("market close time not found!" << market);
    return 0;
}

int32_t MarketSessionManager::getMarketOpenTimeSec(const std::vector<std::string>& markets) {
    // Each market goes through the singleton's own locked lookup, and the result is narrowed to
    // int32.
    MarketSessionManager* calendar = getInstance();
    int64_t open = 0;
    for (const std::string& market : markets) {
        const int64_t value = calendar->getMarketOpenTimeSec(market);
        if (open == 0 || value < open) open = value;
    }
    return static_cast<int32_t>(open);
}

int32_t MarketSessionManager::getMarketCloseTimeSec(const std::vector<std::string>& markets) {
    MarketSessionManager* calendar = getInstance();
    int64_t close = 0;
    for (const std::string& market : markets) {
        const int64_t value = calendar->getMarketCloseTimeSec(market);
        if (close == 0 || close < value) close = value;
    }
    return static_cast<int32_t>(close);
}

int32_t MarketSessionManager::getLastTradingDay(const std::string& market, int32_t date) {
    MarketSessionManager* calendar = getInstance();
    if (calendar->isTradingDay(date, market)) return date;
    return calendar->getPrevTradingDay(market, date);
}

int32_t MarketSessionManager::getTradeDateByTime(int64_t timeMs, const std::string& market) {
    const int64_t close = getMarketCloseTimeSec(market);
    const std::string date = DateUtil::msToDateStr(timeMs);
    const int64_t secondOfDay = DateUtil::secondsOfDay(timeMs);
    // The comparison is strict, so a moment exactly at the close belongs to the next trading day:
    // with a close of 54000, 15:00:00 on a trading day maps ahead. An unknown market has close 0,
    // so every moment maps to the next trading day.
    if (isTradingDay(date, market) && secondOfDay < close) return sdkzif::TC_Util::toInt(date);
    return getNextTradingDay(market, sdkzif::TC_Util::toInt(date));
}

std::string MarketSessionManager::getSessionKey(const algo::RefData& refData, bool withItem) {
    const std::string plainKey = refData.marketName + kKeySeparator + refData.exchange;
    if (!withItem) return plainKey;
    // For CF the item is the product, so all contracts of one product share a key; any other
    // market uses the symbol itself.
    const std::string item = refData.marketName == MARKET_CF
                                 ? refData.productName + SYMBOL_SEPARATOR + MARKET_CF
                                 : refData.symbol;
    return plainKey + kKeySeparator + item;
}

bool MarketSessionManager::isNightCloseDate(const algo::RefData& refData, const std::string& date) {
    // Only the key without item is consulted, so every item of the exchange shares these
    // night-close dates.
    const std::string key = getSessionKey(refData, false);
    const int32_t dateValue = sdkzif::TC_Util::toInt(date);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = _sessionNightCloseDates.find(key);
    return found != _sessionNightCloseDates.end() && found->second.count(dateValue) != 0;
}

bool MarketSessionManager::isWeekend(const std::string& date) {
    std::tm fields{};
    // A text that does not parse counts as a weekday; tm_wday 0 is Sunday and 6 is Saturday.
    if (sdkzif::TC_TimeUtil::parseTm(date, DATE_FORMAT_DAY, fields) != 0) return false;
    return fields.tm_wday == 0 || fields.tm_wday == 6;
}

bool MarketSessionManager::isNightSessionClosed(const algo::RefData& refData, const std::string& date) {
    std::string day = DateUtil::nextDateStr(date);
    // The walk starts from the day after `date` and skips only weekend days: for a Friday it
    // passes Saturday and Sunday and tests Monday, while holidays are not skipped.
    for (int32_t step = 0; step < kMaxWeekendSteps && isWeekend(day); ++step) day = DateUtil::nextDateStr(day);
    return isNightCloseDate(refData, day);
}

bool MarketSessionManager::hasSessionFlag(const algo::RefData& refData, int32_t flag) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sessions are scanned in stored order under the lock; the first session of the same market
    // and exchange that lists the flag and covers the record answers true.
    for (const algo::MarketOpenSession& session : _marketSessions) {
        if (session.marketName != refData.marketName || session.exchange != refData.exchange) continue;
        if (!listsFlag(session.list6, flag)) continue;
        if (session.symbols.empty()) return true;
        for (const std::string& item : session.symbols) {
            // The match is a prefix test on productName, so an empty productName matches any item.
            if (startsWith(item, refData.productName)) return true;
        }
    }
    return false;
}

}  // namespace ryn
