// Table-field rows for the data interface: a daily table field (kind 11) from the local store, a
// season table field (kind 10) from the season table cache. Each day gives at most one row, the
// latest dated on or before it, stamped with that day.
#include <exception>
#include <string>
#include <vector>

#include "common/DateUtil.h"
#include "common/FieldKinds.h"
#include "common/FirstDataDate.h"
#include "common/StrategyException.h"
#include "records/TableFieldHelper.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"
#include "util/TC_Json.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Trade dates after this one are rejected by getTableFieldOneDay and getTableFieldCountDays.
constexpr int32_t kLastValidDate = 29991231;

// The table description of a field definition; a text that does not parse describes no column.
algo::TableFieldInfo tableDescription(const algo::Factor& factor) {
    algo::TableFieldInfo description;
    try {
        description.readFromJson(sdkzif::TC_Json::parse(factor.fieldDesc));
    } catch (const std::exception& error) {
        KLOG_ERROR("table description does not parse, field=" << factor.name << " " << error.what());
        // Reset so that a partly read description leaves no columns behind.
        description = algo::TableFieldInfo();
    }
    return description;
}

algo::Factor requireFactor(const std::string& field) {
    algo::Factor factor;
    if (FactorManager::getInstance()->getFactor(field, factor) != 0) {
        // Throws where getFactor only returns an error code.
        throw StrategyException("FactorManager::getFactor:" + field + " error!!");
    }
    return factor;
}

// The latest row dated on or before the day (of equal dates the later one), or null.
const algo::FieldFrame* latestRowOnOrBefore(const algo::TableField& table, int32_t day) {
    const algo::FieldFrame* latest = nullptr;
    for (const algo::FieldFrame& row : table.frames) {
        // Using >= lets the later of two rows with equal dates win; rows dated 20240105 and
        // 20240110 asked for 20240108 give the 20240105 row.
        if (row.tradeDate <= day && (latest == nullptr || row.tradeDate >= latest->tradeDate)) latest = &row;
    }
    return latest;
}

}  // namespace

void DataProxy::getDailyTableFieldOneFromLocal(const std::string& symbol, const std::string& field, int32_t tradeDate,
                                               algo::TableField& table) {
    algo::Factor factor;
    // An unknown field adds nothing and raises nothing.
    if (FactorManager::getInstance()->getFactor(field, factor) != 0) return;
    KLOG_DEBUG("getTableFieldOneFromLocal |" << field);
    algo::FieldFrame row;
    // The local store is read while holding the store lock; any nonzero result counts as no data.
    const int read = storeLocked([&] { return _dataHelper.getDailyTableFieldOneLocal(field, symbol, tradeDate, row); });
    // A row without cells marks a symbol the data host had nothing for.
    if (read != 0 || row.values.empty()) return;
    // Columns come from the field's own description, not from one passed in by a caller.
    TableFieldHelper(table, tableDescription(factor).fieldInfo).addFieldFrame(row);
}

void DataProxy::getTableFieldOneDay(const std::string& symbol, const std::string& field, int32_t tradeDate,
                                    algo::TableFieldInfo& description, algo::TableField& table) {
    if (tradeDate < kFirstDataDate || tradeDate > kLastValidDate) {
        throw StrategyException("tradeDate invalid:" + std::to_string(tradeDate));
    }
    // Symbol and field are checked before the definition is looked up, so those errors come first.
    checkFields({symbol}, {field}, {tradeDate});
    const algo::Factor factor = requireFactor(field);
    // The caller's description is filled only while empty, so in the count and range loops it is
    // parsed on the first day and reused after; a definition describing no columns throws.
    if (description.fieldInfo.empty()) {
        description = tableDescription(factor);
        if (description.fieldInfo.empty()) {
            throw StrategyException("FactorManager::getFactor:" + field + " fieldInfo is empty");
        }
    }

    algo::TableField scratch;
    // Field kinds other than these two leave scratch empty and add no row.
    if (factor.type == kSeasonTableFieldKind) {
        // The season table is fetched whole and then narrowed to the one row for the day.
        scratch = getSeasonTableField(symbol, field);
    } else if (factor.type == kDailyTableFieldKind) {
        getDailyTableFieldOneFromLocal(symbol, field, tradeDate, scratch);
    }
    if (scratch.frames.empty()) {
        KLOG_DEBUG("getTableField:" << symbol << "|" << field << "|" << tradeDate << "|" << tradeDate);
        return;
    }
    const algo::FieldFrame* latest = latestRowOnOrBefore(scratch, tradeDate);
    if (latest == nullptr) {
        KLOG_DEBUG("getTableField Not found:" << symbol << "|" << field << "|" << tradeDate << "|" << tradeDate);
        return;
    }
    algo::FieldFrame row = *latest;
    // The row is restamped with the asked day: a row dated 20240331 asked for on 20240408 is added
    // as 20240408.
    row.tradeDate = tradeDate;
    TableFieldHelper(table, description.fieldInfo).addFieldFrame(row);
}

void DataProxy::getTableFieldCountDays(const std::string& symbol, const std::string& field, int32_t tradeDate,
                                       int32_t count, algo::TableFieldInfo& description, algo::TableField& table) {
    // Both date and count must be positive, and the date no later than the last valid one.
    if (tradeDate < 1 || count < 1 || tradeDate > kLastValidDate) {
        throw StrategyException("startDate/endDate expected!");
    }
    const algo::RefData reference = checkSymbol(symbol);
    std::vector<int32_t> days;
    // Asking from the day after tradeDate lets tradeDate itself be among the days returned.
    if (MarketSessionManager::getInstance()->getPrevTradingDay(reference.tradeMarket, DateUtil::nextDate(tradeDate),
                                                               count, days) != 0) {
        throw StrategyException("can't get any trade dates in this range!");
    }
    if (days.empty()) return;
    // All days are checked before any row is added; a day that fails later in getTableFieldOneDay
    // still leaves the rows of earlier days in table.
    checkFields({symbol}, {field}, days);
    for (const int32_t day : days) getTableFieldOneDay(symbol, field, day, description, table);
}

void DataProxy::getTableFieldRangeDays(const std::string& symbol, const std::string& field, int32_t startDate,
                                       int32_t endDate, algo::TableFieldInfo& description, algo::TableField& table) {
    if (startDate < 1 || endDate < 1) throw StrategyException("startDate/endDate expected!");
    // Equal start and end dates are allowed and ask for a single day.
    if (endDate < startDate) throw StrategyException("startDate should be earlier than endDate !");
    const algo::RefData reference = checkSymbol(symbol);
    std::vector<int32_t> days;
    if (MarketSessionManager::getInstance()->getTradingDay(reference.tradeMarket, startDate, endDate, days) != 0) {
        throw StrategyException("can't get any trade dates in this range!");
    }
    if (days.empty()) return;
    checkFields({symbol}, {field}, days);
    // One description is shared by all days, so the columns stay the same across the range.
    for (const int32_t day : days) getTableFieldOneDay(symbol, field, day, description, table);
}

}  // namespace ryn
