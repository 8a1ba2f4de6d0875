// Field values for the data interface: daily fields (kind 5) from the local store, every other
// field as a season value from the season cache. Each query first checks its fields (and, in the
// data interface, fetches what the store lacks), then reads.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "common/DateUtil.h"
#include "common/FieldKinds.h"
#include "common/FirstDataDate.h"
#include "common/StrategyException.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

bool isDailyField(const std::string& field) {
    algo::Factor factor;
    return FactorManager::getInstance()->getFactor(field, factor) == 0 && factor.type == kDailyFieldKind;
}

// The fields split, each part in the given order, into daily fields and the others.
void splitDailyFields(const std::vector<std::string>& fields, std::vector<std::string>& daily,
                      std::vector<std::string>& others) {
    for (const std::string& field : fields) (isDailyField(field) ? daily : others).push_back(field);
}

// The (value, report date) of the report date among the record's entries dated on or before the
// trade date, searched from the latest entry back; with report date 0 the latest entry's last
// value with its own report date.
std::pair<double, int32_t> seasonReportValue(const algo::SymbolField& record, int32_t tradeDate, int32_t reportDate) {
    const std::pair<double, int32_t> none{std::numeric_limits<double>::quiet_NaN(), -1};
    for (auto entry = record.values.rbegin(); entry != record.values.rend(); ++entry) {
        if (entry->tradeDate > tradeDate) continue;
        if (reportDate == 0) {
            // An entry without values has nothing to give.
            if (entry->data.empty()) return none;
            return {entry->data.back().value, entry->data.back().reportDate};
        }
        // An entry without values tells nothing: look at the one before it.
        if (entry->data.empty()) continue;
        // Entries further back only hold older reports.
        if (entry->data.back().reportDate < reportDate) return none;
        for (const algo::SymbolData& data : entry->data) {
            if (data.reportDate == reportDate) return {data.value, reportDate};
        }
    }
    return none;
}

}  // namespace

void DataProxy::readDailyFieldsOfDays(const std::string& symbol, const std::vector<std::string>& dailyFields,
                                      const std::vector<int32_t>& days, DateFieldValues& result) {
    if (days.empty()) return;
    for (const std::string& field : dailyFields) {
        std::map<int32_t, double> stored;
        const int read = storeLocked(
            [&] { return _dataHelper.getDailyFieldRangeLocal(field, symbol, days.front(), days.back(), stored); });
        if (read != 0) throw StrategyException("get daily field value fail!");
        for (const int32_t day : days) {
            const auto found = stored.find(day);
            result[day][field] = found == stored.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
        }
    }
}

void DataProxy::getFieldsOneDay(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                                int32_t tradeDate, SymbolFieldValues& result) {
    if (tradeDate == 0) throw StrategyException("tradeDate expected!");
    checkFields(symbols, fields, {tradeDate});
    std::vector<std::string> dailyFields;
    for (const std::string& field : fields) {
        if (isDailyField(field)) {
            dailyFields.push_back(field);
            continue;
        }
        for (const std::string& symbol : symbols) {
            if (isFieldSupportSymbol(symbol, field)) {
                result[symbol][field] = getSeasonFieldValue(symbol, field, tradeDate).first;
            } else {
                KLOG_DEBUG("field not match|" << field << "|" << symbol);
            }
        }
    }
    if (dailyFields.empty()) return;
    // The symbols reach the store only as bound parameters.
    std::vector<DailyFieldRow> rows;
    const int read = storeLocked([&] { return _dataHelper.getDailyFieldLocal(tradeDate, dailyFields, symbols, rows); });
    if (read != 0) throw StrategyException("get daily field value fail!");
    for (const DailyFieldRow& row : rows) result[row.symbol][row.field] = row.value;
}

void DataProxy::getFieldsCountDays(const std::string& symbol, const std::vector<std::string>& fields,
                                   int32_t tradeDate, int32_t count, DateFieldValues& result) {
    if (count < 1) throw StrategyException("count should be greater than 0");
    if (tradeDate == 0) throw StrategyException("tradeDate should not be 0");
    const algo::RefData reference = checkSymbol(symbol);
    std::vector<int32_t> days;
    if (MarketSessionManager::getInstance()->getPrevTradingDay(reference.tradeMarket, DateUtil::nextDate(tradeDate),
                                                               count, days) != 0) {
        throw StrategyException("can't get trade dates by count");
    }
    for (const int32_t day : days) result[day].clear();

    std::vector<std::string> dailyFields;
    for (const std::string& field : fields) {
        if (isDailyField(field)) {
            dailyFields.push_back(field);
            continue;
        }
        checkFields({symbol}, {field}, {});
        const algo::SymbolField record = getSeasonField(symbol, field);
        for (const int32_t day : days) result[day][field] = seasonValueAt(record, day).first;
    }
    if (dailyFields.empty()) return;
    checkFields({symbol}, dailyFields, days);
    readDailyFieldsOfDays(symbol, dailyFields, days, result);
}

void DataProxy::getFieldsRangeDays(const std::string& symbol, const std::vector<std::string>& fields,
                                   int32_t startDate, int32_t endDate, DateFieldValues& result) {
    if (startDate == 0 || endDate == 0) throw StrategyException("startDate/endDate expected!");
    if (endDate < startDate) throw StrategyException("startDate should be earlier than endDate !");
    const algo::RefData reference = checkSymbol(symbol);
    std::vector<int32_t> days;
    if (MarketSessionManager::getInstance()->getTradingDay(reference.tradeMarket, startDate, endDate, days) != 0) {
        throw StrategyException("can't get any trade dates in this range!");
    }
    checkFields({symbol}, fields, days);

    std::vector<std::string> dailyFields;
    std::vector<std::string> seasonFields;
    splitDailyFields(fields, dailyFields, seasonFields);
    std::vector<algo::SymbolField> seasonRecords;
    seasonRecords.reserve(seasonFields.size());
    for (const std::string& field : seasonFields) seasonRecords.push_back(getSeasonField(symbol, field));

    // No day before the data begins is reported.
    days.erase(days.begin(), std::lower_bound(days.begin(), days.end(), kFirstDataDate));
    for (const int32_t day : days) {
        for (std::size_t index = 0; index < seasonFields.size(); ++index) {
            result[day][seasonFields[index]] = seasonValueAt(seasonRecords[index], day).first;
        }
    }
    readDailyFieldsOfDays(symbol, dailyFields, days, result);
}

void DataProxy::getFieldsOneSeason(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                                   int32_t tradeDate, const std::string& reportPeriod, SeasonFieldValues& result) {
    if (tradeDate == 0) throw StrategyException("tradeDate should not be 0!");
    checkFields(symbols, fields, {tradeDate});
    const int32_t reportDate = reportPeriodToDate(reportPeriod);
    FactorManager::getInstance()->checkSeasonFields(fields, true);
    for (const std::string& symbol : symbols) {
        for (const std::string& field : fields) {
            result[symbol][field] = seasonReportValue(getSeasonField(symbol, field), tradeDate, reportDate);
        }
    }
}

}  // namespace ryn
