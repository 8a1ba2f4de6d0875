/*
 * Answers date questions about one symbol. Most of them first look up the symbol's reference data,
 * which throws for an unknown symbol, and then ask either the ex-rights store (listed, ST,
 * suspended) or the calendar of the symbol's trade market. Counting trade days walks back one
 * calendar day at a time. The n-th previous trade date either filters the calendar's days since
 * listing by suspension, or asks the calendar for n days before the next trading day.
 */
#include "strategy/data/SymbolDayChecks.h"

#include <algorithm>
#include <vector>

#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/FirstDataDate.h"
#include "common/StrategyException.h"
#include "util/TC_Logger.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"

namespace ryn {

namespace {


// The n-th day, from the latest back, on which the symbol traded; -1 when the days run out.
int32_t nthUnsuspendedFromLatest(const std::string& symbol, const std::vector<int32_t>& days, int32_t n) {
    // An n below 1 never matches, because the count starts at 1. Example: for days A, B, C with C
    // suspended, n = 2 returns A.
    int32_t counted = 0;
    for (auto day = days.rbegin(); day != days.rend(); ++day) {
        if (ExFactorUtil::getInstance()->isSuspend(symbol, *day)) continue;
        if (++counted == n) return *day;
    }
    return -1;
}

}  // namespace

algo::RefData SymbolDayChecks::checkSymbol(const std::string& symbol) {
    algo::RefData refData;
    // Any nonzero return counts as an unknown symbol, and the exception carries its name.
    if (RefDataManager::getInstance()->getRefData(symbol, refData) != 0) {
        throw StrategyException("symbol not exist: '" + symbol + "'");
    }
    return refData;
}

bool SymbolDayChecks::isListed(const std::string& symbol, int32_t date) {
    checkSymbol(symbol);
    return ExFactorUtil::getInstance()->isListed(symbol, date);
}

bool SymbolDayChecks::isST(const std::string& symbol, int32_t date) {
    checkSymbol(symbol);
    return ExFactorUtil::getInstance()->isST(symbol, date);
}

bool SymbolDayChecks::isSuspend(const std::string& symbol, int32_t date) {
    checkSymbol(symbol);
    return ExFactorUtil::getInstance()->isSuspend(symbol, date);
}

bool SymbolDayChecks::isNotTradingDay(const std::string& symbol, int32_t date) {
    const algo::RefData refData = checkSymbol(symbol);
    return !MarketSessionManager::getInstance()->isTradingDay(date, refData.tradeMarket);
}

// No symbol lookup happens here, so an unknown symbol goes to the ex-rights store as it is.
int32_t SymbolDayChecks::getLastUnsuspendedDate(const std::string& symbol, int32_t date) {
    return ExFactorUtil::getInstance()->getLastUnsuspendedDate(symbol, date);
}

int32_t SymbolDayChecks::getTradeDayInterval(const std::string& symbol, int32_t date1, int32_t date2,
                                             bool skipSuspended) {
    const algo::RefData refData = checkSymbol(symbol);
    const int32_t earlier = std::min(date1, date2);
    int32_t count = 0;
    // Walks from the later date back to the earlier one, both included, and counts the market's
    // trading days. A Friday and the following Monday with no holiday count Monday and Friday,
    // giving 2. Equal dates give 1 on a trading day and 0 otherwise. The walk returns -1 as soon
    // as it passes below kFirstDataDate.
    for (int32_t day = std::max(date1, date2); day >= earlier; day = DateUtil::prevDate(day)) {
        if (day < kFirstDataDate) return -1;
        if (!MarketSessionManager::getInstance()->isTradingDay(day, refData.tradeMarket)) continue;
        if (skipSuspended && ExFactorUtil::getInstance()->isSuspend(symbol, day)) continue;
        ++count;
    }
    return count;
}

int32_t SymbolDayChecks::getPrevTradeDateBySymbol(const std::string& symbol, int32_t date, int32_t n,
                                                  bool skipSuspended) {
    const algo::RefData refData = checkSymbol(symbol);
    MarketSessionManager& calendar = *MarketSessionManager::getInstance();
    if (skipSuspended) {
        std::vector<int32_t> days;
        try {
            // A calendar failure is caught here, logged with its code, and answered with -1.
            calendar.getTradingDay(refData.tradeMarket, refData.listDate, date, days);
        } catch (const StrategyException& e) {
            KLOG_ERROR("getTradingDay failed|symbol" << symbol << "|" << date << "|" << n << "|rc=" << e.getErrCode());
            return -1;
        }
        return nthUnsuspendedFromLatest(symbol, days, n);
    }
    // The days before the first trading day after the date include the date when it trades.
    std::vector<int32_t> days;
    // A next trading day of 0 or less is treated as a failure, and an empty day list also gives
    // -1.
    const int32_t next = calendar.getNextTradingDay(refData.tradeMarket, date);
    const int code = next > 0 ? calendar.getPrevTradingDay(refData.tradeMarket, next, n, days) : ENO_FAIL;
    if (code != 0) {
        KLOG_ERROR("getPrevTradingDay failed|symbol" << symbol << "|" << date << "|" << n << "|rc=" << code);
        return -1;
    }
    return days.empty() ? -1 : days.front();
}

}  // namespace ryn
