// The listing, suspension and special-treatment checks of the ex-rights store.
#include <iterator>

#include "common/CommonDefine.h"
#include "common/ENO.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"

namespace ryn {

namespace {

// The session flag of markets whose suspensions are kept as date flags.
const int32_t kSuspensionFlagsSessionFlag = 1;

// True only when the store reports ENO_SUCC; `refData` is then the symbol's record.
bool lookUpRefData(const std::string& symbol, algo::RefData& refData) {
    return RefDataManager::getInstance()->getRefData(symbol, refData) == ENO_SUCC;
}

}  // namespace

// A listDate of 0 counts as never listed and a lastTradeDate of 0 as still trading; both bounds
// are inclusive, so with listDate 20200101 and lastTradeDate 20231231 both of those dates are
// listed and 20240102 is not.
bool ExFactorUtil::isListed(const std::string& symbol, int32_t date) {
    algo::RefData refData;
    if (!lookUpRefData(symbol, refData)) return false;
    if (refData.listDate == 0 || date < refData.listDate) return false;
    return refData.lastTradeDate == 0 || date <= refData.lastTradeDate;
}

bool ExFactorUtil::isST(const std::string& symbol, int32_t date) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto flags = _specialTreatmentFlags.find(symbol);
    if (flags == _specialTreatmentFlags.end()) return false;
    // Per symbol the flags map a date to the status set from that date on; upper_bound gives the
    // first entry after `date`, so the one before it is the latest on or before it. With
    // {20200110: true, 20200301: false}, 20200201 yields true, while 20200105 finds no earlier
    // entry and yields false.
    const auto after = flags->second.upper_bound(date);
    if (after == flags->second.begin()) return false;
    return std::prev(after)->second;
}

// The outputs are written only for IN_FORCE and left as they were for the other two states, so
// callers must not read them then.
ExFactorUtil::SuspensionState ExFactorUtil::suspensionOn(const std::string& symbol, int32_t date, bool& suspended,
                                                         int32_t& lastUnsuspendedEntryDate) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto flags = _suspensionFlags.find(symbol);
    if (flags == _suspensionFlags.end() || flags->second.empty()) return SuspensionState::NO_ENTRIES;
    auto entry = flags->second.upper_bound(date);
    if (entry == flags->second.begin()) return SuspensionState::BEFORE_FIRST_ENTRY;
    --entry;
    suspended = entry->second;
    lastUnsuspendedEntryDate = 0;
    // The reverse iterator built from next(entry) first yields entry itself, so an in-force
    // unsuspended entry reports its own date; with {20200105: false, 20200110: true} and date
    // 20200115 the result is suspended with 20200105.
    for (auto earlier = std::make_reverse_iterator(std::next(entry)); earlier != flags->second.rend(); ++earlier) {
        if (!earlier->second) {
            lastUnsuspendedEntryDate = earlier->first;
            break;
        }
    }
    return SuspensionState::IN_FORCE;
}

bool ExFactorUtil::isSuspend(const std::string& symbol, int32_t date) {
    algo::RefData refData;
    if (!lookUpRefData(symbol, refData)) return true;
    MarketSessionManager* calendar = MarketSessionManager::getInstance();
    if (!calendar->isTradingDay(date, refData.tradeMarket)) return true;
    if (calendar->hasSessionFlag(refData, kSuspensionFlagsSessionFlag) || refData.marketName == MARKET_CS) {
        bool suspended = true;
        int32_t lastUnsuspendedEntryDate = 0;
        // Any state other than IN_FORCE counts as suspended, a symbol without entries included;
        // the initial true is never read, since `suspended` is evaluated only when the state is
        // IN_FORCE.
        return suspensionOn(symbol, date, suspended, lastUnsuspendedEntryDate) != SuspensionState::IN_FORCE ||
               suspended;
    }
    if (date < refData.listDate) return false;
    return refData.lastTradeDate != 0 && refData.lastTradeDate < date;
}

int32_t ExFactorUtil::getLastUnsuspendedDate(const std::string& symbol, int32_t date) {
    algo::RefData refData;
    if (!lookUpRefData(symbol, refData)) return 0;
    const std::string& market = refData.tradeMarket;
    if (!isListed(symbol, date)) {
        return refData.listDate < date ? 0 : MarketSessionManager::getLastTradingDay(market, refData.lastTradeDate);
    }
    if (!MarketSessionManager::getInstance()->hasSessionFlag(refData, kSuspensionFlagsSessionFlag)) {
        return MarketSessionManager::getLastTradingDay(market, date);
    }
    bool suspended = true;
    int32_t lastUnsuspendedEntryDate = 0;
    switch (suspensionOn(symbol, date, suspended, lastUnsuspendedEntryDate)) {
        case SuspensionState::NO_ENTRIES:
            return MarketSessionManager::getLastTradingDay(market, date);
        case SuspensionState::BEFORE_FIRST_ENTRY:
            return 0;
        case SuspensionState::IN_FORCE:
            break;
    }
    // 0 when no entry on or before `date` is unsuspended.
    if (lastUnsuspendedEntryDate == 0) return 0;
    return MarketSessionManager::getLastTradingDay(market, lastUnsuspendedEntryDate);
}

}  // namespace ryn
