// The bar-host client fetches what its local cache lacks by synchronous requests; the interpreter
// lock is released while it does, and the Python results are built afterwards from the native
// bars and quotes it delivered.
#include "wrapper_python/BarQueries.h"

#include <algorithm>
#include <memory>

#include "common/StrategyException.h"
#include "common/TimeUnits.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"
#include "wrapper_python/GilGuards.h"
#include "wrapper_python/PyArgs.h"
#include "wrapper_python/PyDictForms.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// Turns a nonzero status from the signal proxy into an exception that carries the code; for
// example, status 3 becomes "Pulling data failed: 3".
void raiseOnFailure(int code) {
    if (code != 0) {
        throw ryn::StrategyException("Pulling data failed: " + std::to_string(code));
    }
}

// One symbol's bars of a range of days, delivered at most once.
int rangeDaysBars(int32_t startDate, int32_t endDate, const std::string& symbol, int32_t priceMode,
                  int32_t spanSeconds, bool skipSuspended, const ryn::SignalProxy::BarsCallback& consumer) {
    // The manager is fetched while the interpreter lock is still held, and the shared_ptr keeps it
    // alive through the request.
    const std::shared_ptr<ryn::DataManager> manager = ryn::DataManager::getInstance();
    // The lock is released only for the fetch and is taken back when the guard is destroyed. A
    // consumer called during the fetch runs without it, which is why the consumers in this file
    // only fill C++ vectors.
    GilReleased released;
    return manager->getSignalProxy().getRangeDaysBars(startDate, endDate, symbol, spanSeconds, priceMode, consumer,
                                                      skipSuspended);
}

// The non-empty bar groups of the symbols on the trade date, in delivery order.
std::vector<std::vector<algo::KBar>> tradeDayBarGroups(int32_t tradeDate, const bp::list& symbols, int32_t spanSeconds) {
    // The symbols are read out of the bp::list while the interpreter lock is still held, before
    // the fetch releases it.
    const std::vector<std::string> symbolTexts = textVector(symbols);
    const std::shared_ptr<ryn::DataManager> manager = ryn::DataManager::getInstance();
    std::vector<std::vector<algo::KBar>> groups;
    int code = 0;
    {
        GilReleased released;
        code = manager->getSignalProxy().getTradeDayBars(tradeDate, symbolTexts, spanSeconds,
                                                         [&groups](const std::vector<algo::KBar>& bars) {
                                                             // Empty groups are dropped so that getTradeDayBars
                                                             // can take front() of every group it gets.
                                                             if (!bars.empty()) groups.push_back(bars);
                                                         });
    }
    // The check runs after the block, so the exception is raised with the interpreter lock held
    // again.
    raiseOnFailure(code);
    return groups;
}

std::vector<algo::Quote> tradeDayQuotes(int32_t tradeDate, const std::string& symbol) {
    const std::shared_ptr<ryn::DataManager> manager = ryn::DataManager::getInstance();
    std::vector<algo::Quote> quotes;
    int code = 0;
    {
        GilReleased released;
        // Quotes arrive one at a time and are appended in delivery order.
        code = manager->getSignalProxy().getTradeDayQuotes(
            tradeDate, symbol, [&quotes](const algo::Quote& quote) { quotes.push_back(quote); });
    }
    raiseOnFailure(code);
    return quotes;
}

// The days whose bars hold a symbol's last `count` bars up to the end date.
struct CountRange {
    // -1 means no start day was found; getCountDaysBarsDF then skips the symbol.
    int32_t startDay = -1;
    int32_t endDay = 0;
};

CountRange countRangeOf(const std::string& symbol, int32_t endDate, int32_t count, int32_t spanSeconds,
                        bool skipSuspended) {
    const std::shared_ptr<ryn::DataManager> manager = ryn::DataManager::getInstance();
    const algo::RefData refData = manager->checkSymbol(symbol);
    CountRange range;
    // The end moves back to the market's last trading day at or before endDate.
    range.endDay = ryn::MarketSessionManager::getLastTradingDay(refData.tradeMarket, endDate);
    // With daily bars each day gives one bar, so stepping back count trading days gives the start.
    if (spanSeconds == ryn::kSecondsPerDay) {
        range.startDay = manager->getPrevTradeDateBySymbol(symbol, range.endDay, count, skipSuspended);
        return range;
    }
    const size_t barsPerDay =
        ryn::MarketSessionManager::getInstance()->getBarTimeStops(range.endDay, refData, spanSeconds).size();
    // When one day holds at least count bars, the range is that single day.
    if (barsPerDay >= static_cast<size_t>(count)) {
        range.startDay = range.endDay;
        return range;
    }
    // For example, 240 bars a day and a count of 500 give 500/240+1 = 3 days, where the +1 covers
    // the remainder. If no bar stops are known, one day is used.
    const int32_t days = barsPerDay == 0 ? 1 : static_cast<int32_t>(static_cast<size_t>(count) / barsPerDay + 1);
    range.startDay = manager->getPrevTradeDateBySymbol(symbol, range.endDay, days, skipSuspended);
    return range;
}

// std::sort is not stable, so bars of different symbols with the same timeStop end up in no fixed
// order.
void sortByStopTime(std::vector<algo::KBar>& bars) {
    std::sort(bars.begin(), bars.end(),
              [](const algo::KBar& left, const algo::KBar& right) { return left.timeStop < right.timeStop; });
}

}  // namespace

std::vector<ryn::RynBar> getRangeDaysBars(int32_t startDate, int32_t endDate, const std::string& symbol,
                                          int32_t priceMode, int32_t spanSeconds, bool skipSuspended) {
    std::vector<ryn::RynBar> result;
    const int code = rangeDaysBars(startDate, endDate, symbol, priceMode, spanSeconds, skipSuspended,
                                   [&result](const std::vector<algo::KBar>& bars) {
                                       // The result is assigned rather than appended, which relies
                                       // on the bars being delivered only once.
                                       result = ryn::DataManager::toRynBars(bars);
                                   });
    raiseOnFailure(code);
    return result;
}

// A symbol whose bars cannot be had is logged and left out; the others are returned.
bp::list getRangeDaysBarsDF(int32_t startDate, int32_t endDate, const bp::list& symbols, int32_t priceMode,
                            int32_t spanSeconds, bool skipSuspended) {
    const std::vector<std::string> symbolTexts = textVector(symbols);
    std::vector<algo::KBar> collected;
    const auto append = [&collected](const std::vector<algo::KBar>& bars) {
        collected.insert(collected.end(), bars.begin(), bars.end());
    };
    for (const std::string& symbol : symbolTexts) {
        // Each symbol is a separate request. A failure is only logged, and bars already collected
        // for earlier symbols are kept.
        if (rangeDaysBars(startDate, endDate, symbol, priceMode, spanSeconds, skipSuspended, append) != 0) {
            KLOG_ERROR("Data is not available within the requested date range. |symbol="
                       << symbol << "|startDate=" << startDate << "|endDate=" << endDate);
        }
    }
    // Sorting happens after all symbols are collected, so the list is ordered by stop time rather
    // than grouped by symbol.
    sortByStopTime(collected);
    return barsToDictList(collected);
}

// Each symbol's last `count` bars ending on its market's last trading day at or before the end
// date. A symbol without an earlier day to start from (-1) has no data: nothing is fetched for
// it. A count below 1 asks for nothing.
bp::list getCountDaysBarsDF(int32_t endDate, int32_t count, const bp::list& symbols, int32_t priceMode,
                            int32_t spanSeconds, bool skipSuspended) {
    const std::vector<std::string> symbolTexts = textVector(symbols);
    std::vector<algo::KBar> collected;
    // Keeps only the last count bars of a delivery; for example, 750 bars fetched over 3 days with
    // a count of 500 keeps the final 500.
    const auto appendLast = [&collected, count](const std::vector<algo::KBar>& bars) {
        // count is at least 1 here, because the loop stops before any fetch when it is not.
        const size_t kept = std::min(bars.size(), static_cast<size_t>(count));
        collected.insert(collected.end(), bars.end() - static_cast<std::ptrdiff_t>(kept), bars.end());
    };
    for (const std::string& symbol : symbolTexts) {
        // Checked inside the loop, so a count below 1 returns an empty list without any lookup.
        if (count < 1) break;
        const CountRange range = countRangeOf(symbol, endDate, count, spanSeconds, skipSuspended);
        // A start of -1 short-circuits, skipping the fetch and going straight to the log.
        if (range.startDay < 0 ||
            rangeDaysBars(range.startDay, range.endDay, symbol, priceMode, spanSeconds, skipSuspended, appendLast) != 0) {
            KLOG_ERROR("Data is not available within the requested date range. |symbol="
                       << symbol << "|tradeDate=" << range.endDay << "|count=" << count);
        }
    }
    sortByStopTime(collected);
    return barsToDictList(collected);
}

std::unordered_map<std::string, std::vector<ryn::RynBar>> getTradeDayBars(int32_t tradeDate, const bp::list& symbols,
                                                                        int32_t spanSeconds) {
    std::unordered_map<std::string, std::vector<ryn::RynBar>> bySymbol;
    for (const std::vector<algo::KBar>& group : tradeDayBarGroups(tradeDate, symbols, spanSeconds)) {
        // The key is the symbol of the group's first bar. If two groups carry the same symbol, the
        // later one replaces the earlier one.
        bySymbol[group.front().symbol] = ryn::DataManager::toRynBars(group);
    }
    return bySymbol;
}

bp::list getTradeDayBarsDF(int32_t tradeDate, const bp::list& symbols, int32_t spanSeconds) {
    bp::list result;
    for (const std::vector<algo::KBar>& group : tradeDayBarGroups(tradeDate, symbols, spanSeconds)) {
        // Groups are appended in delivery order; unlike the range queries, they are not sorted by
        // time.
        appendBarDicts(result, group);
    }
    return result;
}

std::vector<ryn::RynQuote> getTradeDayQuotes(int32_t tradeDate, const std::string& symbol) {
    std::vector<ryn::RynQuote> result;
    // tradeDayQuotes has already thrown on failure, so only quotes from a successful fetch are
    // converted here.
    for (const algo::Quote& quote : tradeDayQuotes(tradeDate, symbol)) {
        result.push_back(ryn::DataManager::toRynQuote(quote));
    }
    return result;
}

bp::list getTradeDayQuotesDF(int32_t tradeDate, const std::string& symbol) {
    bp::list result;
    for (const algo::Quote& quote : tradeDayQuotes(tradeDate, symbol)) {
        // Each quote becomes one dict, in the order the quotes were delivered.
        result.append(quoteToDict(quote));
    }
    return result;
}

}  // namespace API2Py
