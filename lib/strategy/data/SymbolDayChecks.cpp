#include "strategy/data/SymbolDayChecks.h"

#include <algorithm>

#include "common/DateUtil.h"
#include "common/StrategyException.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"

namespace ryn {

namespace {

// The calendar's first day: no range reaches before it.
constexpr int32_t kEarliestDate = 20050101;

}  // namespace

algo::RefData SymbolDayChecks::checkSymbol(const std::string& symbol) {
    algo::RefData refData;
    if (RefDataManager::getInstance()->getRefData(symbol, refData) != 0) {
        throw StrategyException("symbol not exist: '" + symbol + "'");
    }
    return refData;
}

bool SymbolDayChecks::isListed(const std::string& symbol, int32_t date) {
    checkSymbol(symbol);
    return ExFactorUtil::getInstance()->isListed(symbol, date);
}

bool SymbolDayChecks::isSuspend(const std::string& symbol, int32_t date) {
    checkSymbol(symbol);
    return ExFactorUtil::getInstance()->isSuspend(symbol, date);
}

bool SymbolDayChecks::isNotTradingDay(const std::string& symbol, int32_t date) {
    const algo::RefData refData = checkSymbol(symbol);
    return !MarketSessionManager::getInstance()->isTradingDay(date, refData.tradeMarket);
}

int32_t SymbolDayChecks::getLastUnsuspendedDate(const std::string& symbol, int32_t date) {
    return ExFactorUtil::getInstance()->getLastUnsuspendedDate(symbol, date);
}

int32_t SymbolDayChecks::getTradeDayInterval(const std::string& symbol, int32_t date1, int32_t date2,
                                             bool skipSuspended) {
    const algo::RefData refData = checkSymbol(symbol);
    const int32_t earlier = std::min(date1, date2);
    int32_t count = 0;
    for (int32_t day = std::max(date1, date2); day >= earlier; day = DateUtil::prevDate(day)) {
        if (day < kEarliestDate) return -1;
        if (!MarketSessionManager::getInstance()->isTradingDay(day, refData.tradeMarket)) continue;
        if (skipSuspended && ExFactorUtil::getInstance()->isSuspend(symbol, day)) continue;
        ++count;
    }
    return count;
}

}  // namespace ryn
