/*
 * Thin bindings that pass Python arguments to the market calendar, the reference-data store and
 * the data manager. They convert Python tuples, lists and numpy arrays to native values on the way
 * in, and build Python dicts, lists or arrays on the way out. The calendar queries that take a
 * date range or a count run inside answerEmptyOutsideCalendar, so a calendar refusal comes back as
 * the dates gathered before it rather than as an exception. Other lookups pass the underlying
 * result or exception straight through, except getRefData, which turns a failed lookup into a
 * StrategyException.
 */
#include "wrapper_python/CalendarQueries.h"

#include <algorithm>
#include <cstring>

#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "wrapper_python/EngineAccess.h"
#include "wrapper_python/PyArgs.h"
#include "wrapper_python/PyValues.h"

namespace API2Py {
namespace {

namespace bp = boost::python;
namespace np = boost::python::numpy;

ryn::MarketSessionManager& calendar() { return *ryn::MarketSessionManager::getInstance(); }

// The array's first-dimension elements, converted to T, read from a contiguous copy where the
// array is not contiguous or not of that type.
template <typename T>
std::vector<T> columnValues(const np::ndarray& array) {
    // ascontiguousarray both casts to T's dtype and makes the memory contiguous, so the raw
    // pointer below can be read as a plain T array; numpy returns the input itself when it already
    // matches.
    const bp::object contiguous =
        bp::import("numpy").attr("ascontiguousarray")(array, np::dtype::get_builtin<T>());
    const np::ndarray values = bp::extract<np::ndarray>(contiguous)();
    // A zero-dimensional array counts as one element; otherwise only the first axis length is
    // taken, so a 3x2 array yields the first 3 values of its data.
    const Py_intptr_t count = values.get_nd() == 0 ? 1 : values.shape(0);
    const T* first = reinterpret_cast<const T*>(values.get_data());
    return std::vector<T>(first, first + count);
}

// The calendar refuses an unknown market or a range past its last day (it logs why); these
// queries answer such a question with the dates gathered so far, normally none.
template <typename Lookup>
void answerEmptyOutsideCalendar(const Lookup& lookup) {
    // Only StrategyException is swallowed: whatever the lookup put into its output vector before
    // failing stays there, and any other exception propagates.
    try {
        lookup();
    } catch (const ryn::StrategyException&) {
    }
}

// The same element-count rule as columnValues, applied to the caller's array as given.
Py_intptr_t firstDimension(const np::ndarray& array) { return array.get_nd() == 0 ? 1 : array.shape(0); }

}  // namespace

bp::object errorCodeToMsg(int32_t code) {
    ryn::initErrMsgTable();
    return textObject(ryn::errorCodeToMsg(code));
}

ryn::RynRefData getRefData(const std::string& symbol) {
    ryn::RynRefData refData;
    // A non-zero status becomes an exception naming the symbol, so Python never receives a
    // default-filled record.
    if (ryn::RefDataManager::getInstance()->getRefData(symbol, refData) != 0) {
        throw ryn::StrategyException("symbol not exit: '" + symbol + "'");
    }
    return refData;
}

int32_t getPrevTradeDate(const std::string& market, int32_t date) {
    return calendar().getPrevTradingDay(market, date);
}

int32_t getNextTradeDate(const std::string& market, int32_t date) {
    return calendar().getNextTradingDay(market, date);
}

int32_t getLastTradingDate(int32_t date, const std::string& market) {
    // A static call with the arguments reordered: this binding takes (date, market), the manager
    // takes (market, date).
    return ryn::MarketSessionManager::getLastTradingDay(market, date);
}

bool isTradingDate(int32_t date, const std::string& market) { return calendar().isTradingDay(date, market); }

std::vector<int32_t> getTradeDates(const std::string& market, int32_t startDate, int32_t endDate,
                                   const bp::tuple& period) {
    // The period must have exactly two items; an item of the wrong type makes the extracts below
    // raise a Python TypeError.
    if (bp::len(period) != 2) {
        throw ryn::StrategyException("unknown period param, need tuple[str, int]");
    }
    const std::string letter = bp::extract<std::string>(period[0])();
    const int32_t index = bp::extract<int32_t>(period[1])();
    const ryn::MatchPeriod pair(letter, index);
    std::vector<int32_t> dates;
    answerEmptyOutsideCalendar([&] { calendar().getTradeDates(market, startDate, endDate, pair, dates); });
    return dates;
}

std::vector<int32_t> getPrevTradeDates(const std::string& market, int32_t date, uint32_t count,
                                       const std::string& letter, int32_t index) {
    // With the letter "D", a trading day is first moved one trading day forward, so the days
    // counted back from there finish on the requested day; a non-trading day is used as given.
    if (letter == "D" && calendar().isTradingDay(date, market)) {
        date = calendar().getNextTradingDay(market, date);
    }
    std::vector<int32_t> dates;
    answerEmptyOutsideCalendar(
        [&] { calendar().getPrevTradeDates(market, date, count, ryn::MatchPeriod(letter, index), dates); });
    return dates;
}

// Suspended days do not count.
int32_t getTradeDayInterval(const std::string& symbol, int32_t firstDate, int32_t secondDate) {
    return ryn::DataManager::getTradeDayInterval(symbol, firstDate, secondDate, true);
}

int32_t getPrevTradeDateBySymbol(const std::string& symbol, int32_t date, int32_t count, bool skipSuspended) {
    return ryn::DataManager::getPrevTradeDateBySymbol(symbol, date, count, skipSuspended);
}

int64_t getSeconds2NextStartTime(const std::string& symbol) { return engine()->getSeconds2NextStartTime(symbol); }
int64_t getSeconds2NextCloseTime(const std::string& symbol) { return engine()->getSeconds2NextCloseTime(symbol); }
bool isListed(const std::string& symbol, int32_t date) { return ryn::DataManager::isListed(symbol, date); }
bool isST(const std::string& symbol, int32_t date) { return ryn::DataManager::isST(symbol, date); }
bool isSuspend(const std::string& symbol, int32_t date) { return ryn::DataManager::isSuspend(symbol, date); }

// Every item must be a str before anything is asked.
std::map<std::string, std::vector<std::string>> getTradingCodes(const bp::list& symbols, int32_t date) {
    const std::vector<std::string> symbolSets = textVector(symbols);
    std::map<std::string, std::vector<std::string>> members;
    ryn::DataManager::getInstance()->getTradingCodes(symbolSets, date, members);
    return members;
}

// The first member of the set at the date, "" when it has none.
std::string getContinuousSymbol(const std::string& symbol, int32_t date) {
    std::map<std::string, std::vector<std::string>> members;
    ryn::DataManager::getInstance()->getTradingCodes({symbol}, date, members);
    const auto found = members.find(symbol);
    // Both a symbol missing from the result and an empty member list give the empty string.
    return found == members.end() || found->second.empty() ? std::string() : found->second.front();
}

std::vector<std::string> getAppointedSymbols(const std::string& code, int32_t date) {
    return ryn::DataManager::getInstance()->getAppointedSymbols(code, date);
}

// Ascending dates, both ends included: [{"DATE": date, "MED_PRI": rate}, ...] or {date: rate}.
bp::object getExchangeRate(ryn::RynExchangeRateType rateType, ryn::RynCurrencyExchange pair, int32_t startDate,
                           int32_t endDate, bool listForm) {
    // The two enumerations reach the proxy as plain int32 values.
    const std::map<int32_t, double> rates = ryn::DataManager::getInstance()->getDataProxy().getExchangeRate(
        startDate, endDate, static_cast<int32_t>(rateType), static_cast<int32_t>(pair));
    if (!listForm) {
        bp::dict byDate;
        for (const auto& [date, rate] : rates) byDate[intObject(date)] = floatObject(rate);
        return std::move(byDate);
    }
    bp::list rows;
    for (const auto& [date, rate] : rates) {
        bp::dict row;
        row["DATE"] = intObject(date);
        row["MED_PRI"] = floatObject(rate);
        rows.append(row);
    }
    return std::move(rows);
}

ryn::FieldDataType getFieldDataType(const std::string& fieldName) {
    return static_cast<ryn::FieldDataType>(ryn::DataManager::getFieldDataType(fieldName));
}

np::ndarray processAdjusting(const std::string& symbol, const np::ndarray& dates, const np::ndarray& prices,
                             bool backward) {
    const std::vector<int32_t> dateValues = columnValues<int32_t>(dates);
    const std::vector<double> priceValues = columnValues<double>(prices);
    // The result length follows the dates alone; the price count plays no part in it.
    const Py_intptr_t count = firstDimension(dates);
    np::ndarray result = np::zeros(bp::make_tuple(count), np::dtype::get_builtin<double>());

    std::vector<double> adjusted;
    ryn::DataManager::processAdjusting(symbol, dateValues, priceValues, adjusted, backward);
    // Only as many adjusted values as fit are copied. For example, 3 dates with 2 adjusted values
    // give [a0, a1, 0.0], and 3 dates with 5 adjusted values keep only the first three.
    const size_t filled = std::min(adjusted.size(), static_cast<size_t>(count));
    if (filled > 0) {
        std::memcpy(result.get_data(), adjusted.data(), filled * sizeof(double));
    }
    return result;
}

}  // namespace API2Py
