#include "wrapper_python/CalendarQueries.h"

#include <algorithm>
#include <cstring>

#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "wrapper_python/EngineAccess.h"
#include "wrapper_python/NotBuilt.h"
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
    const bp::object contiguous =
        bp::import("numpy").attr("ascontiguousarray")(array, np::dtype::get_builtin<T>());
    const np::ndarray values = bp::extract<np::ndarray>(contiguous)();
    const Py_intptr_t count = values.get_nd() == 0 ? 1 : values.shape(0);
    const T* first = reinterpret_cast<const T*>(values.get_data());
    return std::vector<T>(first, first + count);
}

// The calendar refuses an unknown market or a range past its last day (it logs why); these
// queries answer such a question with the dates gathered so far, normally none.
template <typename Lookup>
void answerEmptyOutsideCalendar(const Lookup& lookup) {
    try {
        lookup();
    } catch (const ryn::StrategyException&) {
    }
}

Py_intptr_t firstDimension(const np::ndarray& array) { return array.get_nd() == 0 ? 1 : array.shape(0); }

}  // namespace

bp::object errorCodeToMsg(int32_t code) {
    ryn::initErrMsgTable();
    return textObject(ryn::errorCodeToMsg(code));
}

ryn::RynRefData getRefData(const std::string& symbol) {
    ryn::RynRefData refData;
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
    return ryn::MarketSessionManager::getLastTradingDay(market, date);
}

bool isTradingDate(int32_t date, const std::string& market) { return calendar().isTradingDay(date, market); }

std::vector<int32_t> getTradeDates(const std::string& market, int32_t startDate, int32_t endDate,
                                   const bp::tuple& period) {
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
    if (letter == "D" && calendar().isTradingDay(date, market)) {
        date = calendar().getNextTradingDay(market, date);
    }
    std::vector<int32_t> dates;
    answerEmptyOutsideCalendar(
        [&] { calendar().getPrevTradeDates(market, date, count, ryn::MatchPeriod(letter, index), dates); });
    return dates;
}

int32_t getTradeDayInterval(const std::string&, int32_t, int32_t) { notBuilt("DataApiBase.getTradeDayInterval"); }

int32_t getPrevTradeDateBySymbol(const std::string&, int32_t, int32_t, bool) {
    notBuilt("DataApiBase.getPrevTradeDateBySymbol");
}

int64_t getSeconds2NextStartTime(const std::string& symbol) { return engine()->getSeconds2NextStartTime(symbol); }
int64_t getSeconds2NextCloseTime(const std::string& symbol) { return engine()->getSeconds2NextCloseTime(symbol); }
bool isListed(const std::string&, int32_t) { notBuilt("DataApiBase.isListed"); }
bool isST(const std::string&, int32_t) { notBuilt("DataApiBase.isST"); }
bool isSuspend(const std::string&, int32_t) { notBuilt("DataApiBase.isSuspend"); }

std::map<std::string, std::vector<std::string>> getTradingCodes(const bp::list&, int32_t) {
    notBuilt("DataApiBase.getTradingCodes");
}

std::string getContinuousSymbol(const std::string&, int32_t) { notBuilt("DataApiBase.getContinuousSymbol"); }

std::vector<std::string> getAppointedSymbols(const std::string&, int32_t) {
    notBuilt("DataApiBase.getAppointedSymbols");
}

bp::object getExchangeRate(ryn::RynExchangeRateType, ryn::RynCurrencyExchange, int32_t, int32_t, bool) {
    notBuilt("DataApiBase.getExchangeRate");
}

ryn::FieldDataType getFieldDataType(const std::string&) { notBuilt("DataApiBase.getFieldDataType"); }

np::ndarray processAdjusting(const std::string& symbol, const np::ndarray& dates, const np::ndarray& prices,
                             bool backward) {
    const std::vector<int32_t> dateValues = columnValues<int32_t>(dates);
    const std::vector<double> priceValues = columnValues<double>(prices);
    const Py_intptr_t count = firstDimension(dates);
    np::ndarray result = np::zeros(bp::make_tuple(count), np::dtype::get_builtin<double>());

    std::vector<double> adjusted;
    ryn::ExFactorUtil::getInstance()->processAdjusting(symbol, dateValues, priceValues, adjusted, backward ? 1 : 2);
    const size_t filled = std::min(adjusted.size(), static_cast<size_t>(count));
    if (filled > 0) {
        std::memcpy(result.get_data(), adjusted.data(), filled * sizeof(double));
    }
    return result;
}

}  // namespace API2Py
