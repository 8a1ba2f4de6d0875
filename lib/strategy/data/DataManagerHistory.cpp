// History bars aligned to bar slots, the symbol-bound calendar questions, and the data queries
// that the Python interface reaches through the data manager, forwarded to the clients.
#include "common/ENO.h"
#include "common/FieldKinds.h"
#include "refdata/ExFactorUtil.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/data/SymbolDayChecks.h"

namespace ryn {

// Forwards the bar span and count to the signal proxy.
void DataManager::setRequireBars(int32_t spanSeconds, int32_t count) { _signalProxy->setRequireBars(spanSeconds, count); }

// Forwards the required field names to the data proxy.
void DataManager::setRequireFields(const std::vector<std::string>& fieldNames) {
    _dataProxy->setRequireFields(fieldNames);
}

// Returns a reference into the data proxy's own set, so it stays valid only as long as that proxy
// does.
const std::set<std::string>& DataManager::getRequireDailyFields() const { return _dataProxy->getRequireDailyFields(); }

// Unlike getRequireDailyFields, this returns a copy of the set.
std::set<std::string> DataManager::getRequireDailyTableFields() const {
    return _dataProxy->getRequireDailyTableFields();
}

// For RynBar series, fillHistoryBarsToSlots does the alignment, and a callback asks the signal
// proxy for the slot times. The KBar overload below leaves the whole job to the signal proxy.
std::vector<RynBar> DataManager::fillHistoryBars(const std::vector<RynBar>& bars, const std::string& symbol,
                                                 int32_t spanSeconds, int64_t endTime, int32_t count,
                                                 bool includeLatest) {
    // The lambda captures by reference, which holds because it is called only during this call. It
    // receives the number of slots wanted and returns that many bar times ending at endTime.
    return fillHistoryBarsToSlots(bars, count, includeLatest, [&](int32_t slots) {
        return _signalProxy->getBarTimesByCount(symbol, spanSeconds, endTime, slots);
    });
}

std::vector<algo::KBar> DataManager::fillHistoryBars(const std::vector<algo::KBar>& bars, const std::string& symbol,
                                                     int32_t spanSeconds, int64_t endTime, int32_t count,
                                                     bool includeLatest) {
    return _signalProxy->fillHistoryBars(bars, symbol, spanSeconds, endTime, count, includeLatest);
}

// This and the calendar questions below are answered by SymbolDayChecks for the given symbol and
// date.
int32_t DataManager::getPrevTradeDateBySymbol(const std::string& symbol, int32_t date, int32_t n,
                                              bool skipSuspended) {
    return SymbolDayChecks::getPrevTradeDateBySymbol(symbol, date, n, skipSuspended);
}

int32_t DataManager::getTradeDayInterval(const std::string& symbol, int32_t date1, int32_t date2,
                                         bool skipSuspended) {
    return SymbolDayChecks::getTradeDayInterval(symbol, date1, date2, skipSuspended);
}

bool DataManager::isListed(const std::string& symbol, int32_t date) { return SymbolDayChecks::isListed(symbol, date); }

bool DataManager::isST(const std::string& symbol, int32_t date) { return SymbolDayChecks::isST(symbol, date); }

bool DataManager::isSuspend(const std::string& symbol, int32_t date) { return SymbolDayChecks::isSuspend(symbol, date); }

bool DataManager::isNotTradingDay(const std::string& symbol, int32_t date) {
    return SymbolDayChecks::isNotTradingDay(symbol, date);
}

int32_t DataManager::getLastUnsuspendedDate(const std::string& symbol, int32_t date) {
    return SymbolDayChecks::getLastUnsuspendedDate(symbol, date);
}

// Maps the flag to ExFactorUtil's mode codes: backward gives 1 and forward gives 2. The adjusted
// vector is filled by that call, and its result is passed straight through.
bool DataManager::processAdjusting(const std::string& symbol, const std::vector<int32_t>& dates,
                                   const std::vector<double>& prices, std::vector<double>& adjusted, bool backward) {
    constexpr int32_t kBackward = 1;
    constexpr int32_t kForward = 2;
    return ExFactorUtil::getInstance()->processAdjusting(symbol, dates, prices, adjusted,
                                                         backward ? kBackward : kForward);
}

// Returns the signal proxy's status code, and the bars arrive in the caller's vector.
int32_t DataManager::getBarsByReq(const algo::KBarReq& request, std::vector<algo::KBar>& bars) {
    return _signalProxy->getBars(request, bars);
}

// The bars of each day are handed to the consumer rather than returned. The int result is the
// signal proxy's code.
int32_t DataManager::getRangeDaysBars(int32_t startDate, int32_t endDate, const std::string& symbol,
                                      int32_t spanSeconds, int32_t priceMode, const BarsConsumer& consumer,
                                      bool skipSuspended) {
    return _signalProxy->getRangeDaysBars(startDate, endDate, symbol, spanSeconds, priceMode, consumer, skipSuspended);
}

int32_t DataManager::getTradeDayBars(int32_t tradeDate, const std::vector<std::string>& symbols, int32_t spanSeconds,
                                     const BarsConsumer& consumer) {
    return _signalProxy->getTradeDayBars(tradeDate, symbols, spanSeconds, consumer);
}

int32_t DataManager::getTradeDayQuotes(int32_t tradeDate, const std::string& symbol, const QuoteConsumer& consumer) {
    return _signalProxy->getTradeDayQuotes(tradeDate, symbol, consumer);
}

// Forwards to the data proxy for the given code and date.
std::vector<std::string> DataManager::getAppointedSymbols(const std::string& code, int32_t date) {
    return _dataProxy->getAppointedSymbols(code, date);
}

std::map<int32_t, double> DataManager::getExchangeRate(int32_t startDate, int32_t endDate, int32_t rateType,
                                                       int32_t currencyPair) {
    return _dataProxy->getExchangeRate(startDate, endDate, rateType, currencyPair);
}

// This and the field queries below write into the caller's result object through the data proxy.
void DataManager::getFieldsOneDay(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                                  int32_t tradeDate, SymbolFieldValues& result) {
    _dataProxy->getFieldsOneDay(symbols, fields, tradeDate, result);
}

void DataManager::getFieldsCountDays(const std::string& symbol, const std::vector<std::string>& fields,
                                     int32_t tradeDate, int32_t count, DateFieldValues& result) {
    _dataProxy->getFieldsCountDays(symbol, fields, tradeDate, count, result);
}

void DataManager::getFieldsRangeDays(const std::string& symbol, const std::vector<std::string>& fields,
                                     int32_t startDate, int32_t endDate, DateFieldValues& result) {
    _dataProxy->getFieldsRangeDays(symbol, fields, startDate, endDate, result);
}

void DataManager::getFieldsOneSeason(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                                     int32_t tradeDate, const std::string& reportPeriod, SeasonFieldValues& result) {
    _dataProxy->getFieldsOneSeason(symbols, fields, tradeDate, reportPeriod, result);
}

void DataManager::getTableFieldOneDay(const std::string& symbol, const std::string& field, int32_t tradeDate,
                                      algo::TableFieldInfo& description, algo::TableField& table) {
    _dataProxy->getTableFieldOneDay(symbol, field, tradeDate, description, table);
}

void DataManager::getTableFieldCountDays(const std::string& symbol, const std::string& field, int32_t tradeDate,
                                         int32_t count, algo::TableFieldInfo& description, algo::TableField& table) {
    _dataProxy->getTableFieldCountDays(symbol, field, tradeDate, count, description, table);
}

void DataManager::getTableFieldRangeDays(const std::string& symbol, const std::string& field, int32_t startDate,
                                         int32_t endDate, algo::TableFieldInfo& description, algo::TableField& table) {
    _dataProxy->getTableFieldRangeDays(symbol, field, startDate, endDate, description, table);
}

// Passes false as the last flag, the same flag tradingCodesOf names keepEveryCode.
void DataManager::getTradingCodes(const std::vector<std::string>& symbolSets, int32_t date,
                                  std::map<std::string, std::vector<std::string>>& members) {
    _dataProxy->getTradingCodes(symbolSets, date, members, false);
}

// Returns UNKNOWN_FIELD when the factor lookup fails. A season or daily table kind gives
// TABLE_FIELD, and every other known kind gives SERIES_FIELD.
int32_t DataManager::getFieldDataType(const std::string& fieldName) {
    algo::Factor factor;
    if (FactorManager::getInstance()->getFactor(fieldName, factor) != ENO_SUCC) return UNKNOWN_FIELD;
    return factor.type == kSeasonTableFieldKind || factor.type == kDailyTableFieldKind ? TABLE_FIELD : SERIES_FIELD;
}

}  // namespace ryn
