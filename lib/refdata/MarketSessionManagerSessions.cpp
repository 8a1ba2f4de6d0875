// Market sessions: a symbol's day schedule on a date, the session a moment falls in and the
// session after a given one. Night slots (negative start) begin on the evening of the previous
// calendar day and belong to the next trading day.
#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/StrategyException.h"
#include "common/TimeUnits.h"
#include "refdata/MarketSessionManager.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// The first slot with start <= second < end.
const algo::TimeSlot* slotContaining(const std::vector<algo::TimeSlot>& slots, int64_t second) {
    // Slots are half-open and searched in vector order, so the first match wins when slots
    // overlap.
    for (const algo::TimeSlot& slot : slots) {
        if (slot.startSecond <= second && second < slot.closeSecond) return &slot;
    }
    return nullptr;
}

// The first slot that starts after `second`.
const algo::TimeSlot* slotStartingAfter(const std::vector<algo::TimeSlot>& slots, int64_t second) {
    // The first slot in vector order is returned, so it is the next slot only when slots are
    // sorted by start.
    for (const algo::TimeSlot& slot : slots) {
        if (slot.startSecond > second) return &slot;
    }
    return nullptr;
}

MarketSessionType openWhen(bool trading) { return trading ? MST_OPEN : MST_CLOSE; }

// Marked noreturn so callers can dereference the slot right after the null check.
[[noreturn]] void throwShouldNotBeHere(const std::string& operation, const algo::RefData& refData,
                                       const std::string& date) {
    throw StrategyException(operation + " refData:" + refData.writeToJsonString() + ", date:" + date +
                                " should not be here!",
                            ENO_MARETSESIION_UNVALID);
}

}  // namespace

void MarketSessionManager::getOpenDateInfo(algo::OpenDateInfo& out, const algo::RefData& refData,
                                           const std::string& date) {
    // The item-level key is looked up first and the plain key is the fallback.
    const std::string itemKey = getSessionKey(refData, true);
    const std::string plainKey = getSessionKey(refData, false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = _sessionOpenDateInfos.find(itemKey);
        if (found == _sessionOpenDateInfos.end()) found = _sessionOpenDateInfos.find(plainKey);
        if (found != _sessionOpenDateInfos.end()) {
            const SessionSchedules& schedules = found->second;
            const auto onDate = schedules.second.find(date);
            // A schedule stored for this exact date overrides the default schedule.
            out = onDate != schedules.second.end() ? onDate->second : schedules.first;
            return;
        }
    }
    // The message is built and thrown after the lock is released.
    const std::string message = "MarketSessionManager::getOpenDateInfo no match open dateInfo:" +
                                refData.writeToJsonString();
    KLOG_ERROR(message);
    throw StrategyException(message, ENO_MARETSESIION_UNVALID);
}

std::string MarketSessionManager::nextTradingDayAfter(const algo::RefData& refData, const std::string& date) {
    std::string day;
    // An unknown market, an empty calendar, or no later day all throw.
    if (findTradingDayAfter(refData.tradeMarket, date, day) != DayLookup::FOUND) {
        throwOutsideCalendar(refData.tradeMarket, true);
    }
    return day;
}

std::string MarketSessionManager::prevTradingDayBefore(const algo::RefData& refData, const std::string& date) {
    std::string day;
    if (findTradingDayBefore(refData.tradeMarket, date, day) != DayLookup::FOUND) {
        // With no earlier day the first-day message is used.
        throwOutsideCalendar(refData.tradeMarket, false);
    }
    return day;
}

void MarketSessionManager::getMarketSession(MarketSession& out, int64_t timeMs, const algo::RefData& refData) {
    const std::string date = DateUtil::msToDateStr(timeMs);
    algo::OpenDateInfo info;
    getOpenDateInfo(info, refData, date);
    const int64_t secondOfDay = DateUtil::secondsOfDay(timeMs);
    const bool trading = isTradingDay(date, refData.tradeMarket);

    // After the evening open a moment counts as a negative second of the next trade date.
    const int64_t second = secondOfDay < info.openSecond + kSecondsPerDay ? secondOfDay : secondOfDay - kSecondsPerDay;
    const algo::TimeSlot* slot = slotContaining(info.timeSlots, second);
    if (slot == nullptr) throwShouldNotBeHere("getMarketSession", refData, date);

    if (slot->startSecond >= 0) {
        // A day slot is open only when the slot trades and the date is a trading day.
        const bool isTrading = slot->isTrading && trading;
        out = MarketSession(refData, openWhen(isTrading), slot->startSecond, slot->closeSecond, trading, date,
                            isTrading);
        return;
    }
    // The calendar day on whose evening the night slot began.
    const std::string evening = second < 0 ? date : DateUtil::prevDateStr(date);
    if (!isTradingDay(evening, refData.tradeMarket)) {
        // After a non-trading evening the night is closed and belongs to the next calendar day,
        // whose trading flag is looked up.
        const std::string nextDay = DateUtil::nextDateStr(evening);
        out = MarketSession(refData, MST_CLOSE, slot->startSecond, slot->closeSecond,
                            isTradingDay(nextDay, refData.tradeMarket), nextDay, slot->isTrading);
    } else if (isNightSessionClosed(refData, evening)) {
        out = MarketSession(refData, MST_CLOSE, slot->startSecond, slot->closeSecond, false,
                            DateUtil::nextDateStr(evening), false);
    } else {
        // An open night belongs to the next trading day after the evening, which may be several
        // calendar days later.
        out = MarketSession(refData, openWhen(slot->isTrading), slot->startSecond, slot->closeSecond, true,
                            nextTradingDayAfter(refData, evening), slot->isTrading);
    }
}

void MarketSessionManager::getNextMarketSession(MarketSession& out, const MarketSession& current) {
    const algo::RefData& refData = current.refData;
    algo::OpenDateInfo info;
    getOpenDateInfo(info, refData, current.tradeDate);
    std::string tradeDate = current.tradeDate;

    if (current.startSecond >= 0) {
        // The following slot of the same day schedule, taken in vector order.
        const algo::TimeSlot* slot = slotStartingAfter(info.timeSlots, current.startSecond);
        if (slot != nullptr) {
            out = MarketSession(refData, openWhen(slot->isTrading && current.isTradeDate), slot->startSecond,
                                slot->closeSecond, current.isTradeDate, tradeDate, slot->isTrading);
            return;
        }
        // The day's last slot: go on with the first slot of the schedule.
        if (info.timeSlots.empty()) throwShouldNotBeHere("getNextMarketSession", refData, tradeDate);
        // After the day's last slot the next session is the schedule's first slot, the night slot
        // when there is one, handled like getMarketSession's evening cases.
        const algo::TimeSlot& first = info.timeSlots.front();
        if (!current.isTradeDate) {
            const std::string nextDay = DateUtil::nextDateStr(tradeDate);
            out = MarketSession(refData, MST_CLOSE, first.startSecond, first.closeSecond,
                                isTradingDay(nextDay, refData.tradeMarket), nextDay, first.isTrading);
        } else if (isNightSessionClosed(refData, tradeDate)) {
            out = MarketSession(refData, MST_CLOSE, first.startSecond, first.closeSecond, false,
                                DateUtil::nextDateStr(tradeDate), false);
        } else {
            out = MarketSession(refData, openWhen(first.isTrading), first.startSecond, first.closeSecond, true,
                                nextTradingDayAfter(refData, tradeDate), first.isTrading);
        }
        return;
    }

    // A night slot: an open one ends on the calendar day after the evening it began on.
    if (current.type == MST_OPEN) tradeDate = DateUtil::nextDateStr(prevTradingDayBefore(refData, tradeDate));
    // The slot is looked up in the schedule of the original trade date, even when `tradeDate` has
    // changed.
    const algo::TimeSlot* slot = slotStartingAfter(info.timeSlots, current.startSecond);
    if (slot == nullptr) throwShouldNotBeHere("getNextMarketSession", refData, tradeDate);
    // The trading flag is read again because `tradeDate` may now be a calendar day that does not
    // trade.
    out = MarketSession(refData, openWhen(slot->isTrading), slot->startSecond, slot->closeSecond,
                        isTradingDay(tradeDate, refData.tradeMarket), tradeDate, slot->isTrading);
}

}  // namespace ryn
