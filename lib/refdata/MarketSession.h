#pragma once
// One symbol's market session at one moment: the time slot of the trade date that the moment
// falls in and whether the market is open then. A value made on demand from the calendar
// (MarketSessionManager::getMarketSession / getNextMarketSession); nothing is cached.
//
// Seconds are counted from midnight of the trade date; a negative second lies on the evening
// before (a night session).
#include <cstdint>
#include <string>

#include "records/algo/RefData.h"
#include "refdata/MarketSessionType.h"

namespace ryn {

class MarketSession {
public:
    MarketSession();
    MarketSession(const algo::RefData& refData, MarketSessionType type, int64_t startSecond,
                  int64_t closeSecond, bool isTradeDate, const std::string& tradeDate, bool isTrading);

    std::string getTradeDate() const { return tradeDate; }

    // The slot bounds as absolute milliseconds since 1970 (local midnight of the trade date plus
    // the slot's seconds).
    int64_t getAbsStartTime() const;
    int64_t getAbsCloseTime() const;

    // "MST_OPEN" ... "MST_BEFORE_CLOSE"; empty for any other value.
    std::string typeToString() const;

    // "type=...,istradedate=1,istrading=0,tradedate=...,startsecond=...,closesecond=...,
    // starttime=...,closetime=...,absstarttime=<stamp>,absclosetime=<stamp>," (trailing comma).
    std::string toString() const;

    // The absolute start of the next session in which the market is open, found by stepping
    // through the following sessions; after 300 steps without one it logs this session and
    // returns this session's own start.
    int64_t getNextAbsStartTime() const;

    algo::RefData refData;
    bool isTradeDate = false;  // the trade date is a trading day
    MarketSessionType type = MST_CLOSE;
    int64_t startSecond = 0;
    int64_t closeSecond = 0;
    std::string startTimeText;  // "HH:MM:SS" of startSecond, a day later when it is negative
    std::string closeTimeText;  // "HH:MM:SS" of closeSecond as it is
    bool isTrading = false;     // the trading flag that goes with the slot
    std::string tradeDate;      // yyyymmdd
};

}  // namespace ryn
