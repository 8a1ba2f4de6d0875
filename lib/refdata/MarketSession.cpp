/*
 * Builds and formats MarketSession values. The constructor derives both clock texts from the slot
 * seconds, the absolute getters add the trade date's midnight in seconds and scale to
 * milliseconds, and getNextAbsStartTime follows the calendar's getNextMarketSession chain from
 * this session until an MST_OPEN one appears.
 */
#include "refdata/MarketSession.h"

#include <cinttypes>
#include <cstdio>

#include "common/DateUtil.h"
#include "common/TimeUnits.h"
#include "refdata/MarketSessionManager.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// The walk to the next open session gives up after this many further sessions.
const int32_t kMaxNextSessionSteps = 300;

// The longest clock text kept: "HH:MM:SS" (a second count beyond a day is cut there).
const size_t kClockTextLength = 8;

// "%02d:%02d:%02d" of a second count, cut to 8 characters.
std::string secondsToClockText(int64_t seconds) {
    // Minutes are the total minutes less the whole hours: 34200 gives hours 9, minutes 570 - 540 =
    // 30 and seconds 0, so "09:30:00"; 90000 gives "25:00:00", and only a count of 100 hours or
    // more is longer and gets cut.
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds / 60 - hours * 60;
    char text[64] = {};
    std::snprintf(text, sizeof(text), "%02" PRId64 ":%02" PRId64 ":%02" PRId64, hours, minutes,
                  seconds % 60);
    return std::string(text).substr(0, kClockTextLength);
}

const char* flagText(bool flag) { return flag ? "1" : "0"; }

}  // namespace

// The default is a closed, non-trading session with an empty trade date and a default record.
MarketSession::MarketSession() : MarketSession(algo::RefData(), MST_CLOSE, 0, 0, false, "", false) {}

MarketSession::MarketSession(const algo::RefData& refData, MarketSessionType type, int64_t startSecond,
                             int64_t closeSecond, bool isTradeDate, const std::string& tradeDate,
                             bool isTrading)
    : refData(refData),
      isTradeDate(isTradeDate),
      type(type),
      startSecond(startSecond),
      closeSecond(closeSecond),
      startTimeText(secondsToClockText(startSecond < 0 ? startSecond + kSecondsPerDay : startSecond)),
      closeTimeText(secondsToClockText(closeSecond)),
      isTrading(isTrading),
      tradeDate(tradeDate) {}

int64_t MarketSession::getAbsStartTime() const {
    return (startSecond + DateUtil::dateStrToSec(tradeDate)) * kMsPerSecond;
}

int64_t MarketSession::getAbsCloseTime() const {
    return (closeSecond + DateUtil::dateStrToSec(tradeDate)) * kMsPerSecond;
}

std::string MarketSession::typeToString() const {
    switch (type) {
        case MST_OPEN: return "MST_OPEN";
        case MST_CLOSE: return "MST_CLOSE";
        case MST_BEFORE_OPEN: return "MST_BEFORE_OPEN";
        case MST_AFTER_CLOSE: return "MST_AFTER_CLOSE";
        case MST_AFTER_OPEN: return "MST_AFTER_OPEN";
        case MST_BEFORE_CLOSE: return "MST_BEFORE_CLOSE";
    }
    // Reached only for a value outside the six listed types.
    return "";
}

std::string MarketSession::toString() const {
    return "type=" + typeToString() + "," + "istradedate=" + flagText(isTradeDate) + "," +
           "istrading=" + flagText(isTrading) + "," + "tradedate=" + tradeDate + "," +
           "startsecond=" + std::to_string(startSecond) + "," + "closesecond=" +
           std::to_string(closeSecond) + "," + "starttime=" + startTimeText + "," + "closetime=" +
           closeTimeText + "," + "absstarttime=" + DateUtil::msToStamp(getAbsStartTime()) + "," +
           "absclosetime=" + DateUtil::msToStamp(getAbsCloseTime()) + ",";
}

int64_t MarketSession::getNextAbsStartTime() const {
    MarketSessionManager* calendar = MarketSessionManager::getInstance();
    MarketSession next;
    calendar->getNextMarketSession(next, *this);
    for (int32_t step = 0; next.type != MST_OPEN; ++step) {
        if (step >= kMaxNextSessionSteps) {
            KLOG_ERROR("getNextAbsStartTime may in deadloop=" << toString());
            return getAbsStartTime();
        }
        // The copy is needed because otherwise `next` would be both the output and the session
        // passed in as current.
        const MarketSession current = next;
        calendar->getNextMarketSession(next, current);
    }
    return next.getAbsStartTime();
}

}  // namespace ryn
