// Absolute day schedules and bar time stops: a trade date's schedule in absolute milliseconds, its
// cut into bars that count trading time only, and the absolute close of the current trade day.
#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/StrategyException.h"
#include "common/TimeUnits.h"
#include "refdata/MarketSessionManager.h"

namespace ryn {

namespace {

// A break of the schedule in absolute milliseconds.
algo::TimeSlot absoluteBreak(const algo::TimeSlot& slot, int64_t midnightMs) {
    algo::TimeSlot absolute;
    absolute.startSecond = slot.startSecond * kMsPerSecond + midnightMs;
    absolute.closeSecond = slot.closeSecond * kMsPerSecond + midnightMs;
    absolute.isTrading = false;
    absolute.flag3 = true;
    absolute.value4 = 0;
    absolute.value5 = 0;
    return absolute;
}

void appendBreaks(const algo::OpenDateInfo& info, int64_t midnightMs, algo::OpenDateInfo& out) {
    for (const algo::TimeSlot& slot : info.timeSlots) {
        if (!slot.isTrading) out.timeSlots.push_back(absoluteBreak(slot, midnightMs));
    }
}

algo::TimeSlot barSlot(int64_t start, int64_t end, int64_t stop) {
    algo::TimeSlot bar;
    bar.startSecond = start;
    bar.closeSecond = end;
    bar.isTrading = true;
    bar.flag3 = true;
    bar.value4 = stop;
    bar.value5 = 0;
    return bar;
}

}  // namespace

int64_t MarketSessionManager::countNonTradingDaysBefore(const std::string& market, const std::string& tradeDate) {
    std::string previous;
    if (findTradingDayBefore(market, tradeDate, previous) != DayLookup::FOUND) return 0;
    const int64_t gapSeconds = DateUtil::dateStrToSec(tradeDate) - DateUtil::dateStrToSec(previous);
    const int64_t gapDays = (gapSeconds + kSecondsPerDay / 2) / kSecondsPerDay;
    return gapDays > 1 ? gapDays - 1 : 0;
}

void MarketSessionManager::getAbsoluteOpenDateInfo(algo::OpenDateInfo& out, int64_t timeMs,
                                                   const algo::RefData& refData) {
    MarketSession session;
    getMarketSession(session, timeMs, refData);
    while (!session.isTradeDate) {
        // A calendar that ends has no later trading trade date: stop at its end.
        checkWithinCalendar(refData.tradeMarket, session.tradeDate);
        const MarketSession current = session;
        getNextMarketSession(session, current);
    }
    const std::string tradeDate = session.tradeDate;
    algo::OpenDateInfo info;
    getOpenDateInfo(info, refData, tradeDate);
    const int64_t midnightMs = DateUtil::dateStrToMs(tradeDate);

    out = algo::OpenDateInfo();
    out.endSecond = info.endSecond * kMsPerSecond + midnightMs;
    out.closeSecond = info.closeSecond * kMsPerSecond + midnightMs;
    appendBreaks(info, midnightMs, out);
    if (info.startSecond >= 0) {
        out.startSecond = info.startSecond * kMsPerSecond + midnightMs;
        out.openSecond = info.openSecond * kMsPerSecond + midnightMs;
        return;
    }
    // The trade day starts the evening before the previous trading day's end: its open and first
    // break reach back over the non-trading days in between.
    const int64_t shiftMs = countNonTradingDaysBefore(refData.tradeMarket, tradeDate) * kMsPerDay;
    out.startSecond = info.startSecond * kMsPerSecond + midnightMs - shiftMs;
    out.openSecond = info.openSecond * kMsPerSecond + midnightMs - shiftMs;
    if (out.timeSlots.empty()) {
        throw StrategyException("getAbsoluteOpenDateInfo slot error! refData:" + refData.writeToJsonString() +
                                    ", timeStamp:" + std::to_string(timeMs) + " should not be here!",
                                ENO_MARETSESIION_UNVALID);
    }
    out.timeSlots.front().startSecond -= shiftMs;
}

std::vector<algo::TimeSlot> MarketSessionManager::splitBarSlots(const algo::OpenDateInfo& absoluteInfo,
                                                                int32_t spanSeconds) {
    std::vector<algo::TimeSlot> bars;
    const int64_t open = absoluteInfo.openSecond;
    const int64_t close = absoluteInfo.closeSecond;
    if (spanSeconds <= 0 || open >= close) return bars;
    if (spanSeconds >= kSecondsPerDay) {
        bars.push_back(barSlot(open, close, close - kMsPerSecond));
        return bars;
    }
    const std::vector<algo::TimeSlot>& breaks = absoluteInfo.timeSlots;
    const int64_t spanMs = int64_t{spanSeconds} * kMsPerSecond;
    for (int64_t begin = open; begin < close;) {
        const int64_t nominalEnd = begin + spanMs;
        int64_t end = nominalEnd;
        int64_t stop = nominalEnd;
        // A break right after the bar's last second joins the bar to it, without moving its stop.
        for (const algo::TimeSlot& pause : breaks) {
            if (pause.startSecond == nominalEnd + kMsPerSecond) {
                end = nominalEnd + kMsPerSecond;
                break;
            }
        }
        // Breaks that begin within the bar stretch it by their length (the bar counts trading time
        // only), one second more when the break lies strictly inside it.
        for (const algo::TimeSlot& pause : breaks) {
            if (begin <= pause.startSecond && pause.startSecond < end) {
                const int64_t length = pause.closeSecond - pause.startSecond;
                end += length;
                stop += length;
                if (pause.startSecond > begin && pause.closeSecond <= end) {
                    end += kMsPerSecond;
                    stop += kMsPerSecond;
                }
            }
        }
        if (end > close) {
            end = close;
            stop = close - kMsPerSecond;
        }
        if (end <= begin) break;  // a malformed break (ending before it starts) must not stall the cut
        bars.push_back(barSlot(begin, end, stop));
        begin = end;
    }
    return bars;
}

std::vector<int64_t> MarketSessionManager::getBarTimeStops(int32_t date, const algo::RefData& refData,
                                                           int32_t spanSeconds) {
    std::vector<int64_t> stops;
    if (!isTradingDay(date, refData.tradeMarket)) return stops;
    algo::OpenDateInfo schedule;
    getAbsoluteOpenDateInfo(schedule, DateUtil::dateStrToMs(std::to_string(date)), refData);
    const std::vector<algo::TimeSlot> bars = splitBarSlots(schedule, spanSeconds);
    stops.reserve(bars.size());
    for (const algo::TimeSlot& bar : bars) stops.push_back(bar.value4);
    return stops;
}

int64_t MarketSessionManager::getTradeDayCloseTime(int64_t nowMs, const algo::RefData& refData) {
    const std::string date = DateUtil::msToDateStr(nowMs);
    const int64_t secondOfDay = DateUtil::secondsOfDay(nowMs);
    algo::OpenDateInfo info;
    getOpenDateInfo(info, refData, date);
    const bool beforeEveningOpen = secondOfDay < info.openSecond + kSecondsPerDay;
    const std::string tradeDate = isTradingDay(date, refData.tradeMarket) && beforeEveningOpen
                                      ? date
                                      : nextTradingDayAfter(refData, date);
    // The close comes from the calendar date's schedule, also when the trade date is a later day.
    return DateUtil::dateStrToMs(tradeDate) + info.closeSecond * kMsPerSecond;
}

}  // namespace ryn
