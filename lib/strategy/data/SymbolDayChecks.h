#pragma once
// Questions about one symbol on one date that the market-data services ask before fetching or
// filling bars: listed, suspended, a trading day of its market, the last unsuspended day, and the
// number of trading days between two dates. Each first looks the symbol up and throws
// StrategyException "symbol not exist: '<symbol>'" for an unknown one, then answers from the
// process's calendar and ex-rights stores. The data manager's operations of the same names
// answer through these.
#include <cstdint>
#include <string>

#include "records/algo/RefData.h"

namespace ryn {

class SymbolDayChecks {
public:
    // The symbol's reference data, or the "symbol not exist" exception.
    static algo::RefData checkSymbol(const std::string& symbol);

    static bool isListed(const std::string& symbol, int32_t date);
    // Under special treatment on the date.
    static bool isST(const std::string& symbol, int32_t date);
    static bool isSuspend(const std::string& symbol, int32_t date);
    // The date is no trading day of the symbol's trade market.
    static bool isNotTradingDay(const std::string& symbol, int32_t date);
    // The last day on or before the date on which the symbol was not suspended (0 or less: none).
    static int32_t getLastUnsuspendedDate(const std::string& symbol, int32_t date);
    // The trading days of the symbol's market from the earlier to the later date, both included
    // (without the suspended ones when asked); -1 when the range reaches before 20050101.
    static int32_t getTradeDayInterval(const std::string& symbol, int32_t date1, int32_t date2,
                                       bool skipSuspended);
    // The n-th trading day of the symbol's market counting back from the date (the date itself
    // first when it trades). Skipping suspended days, only the days since listing on which the
    // symbol traded count; otherwise the earliest day known when fewer exist. -1 when no such day
    // exists, n is below 1 or the calendar cannot answer (an ERROR line).
    static int32_t getPrevTradeDateBySymbol(const std::string& symbol, int32_t date, int32_t n, bool skipSuspended);
};

}  // namespace ryn
