// The data-host client answers from its local field stores and fetches what they lack by
// synchronous requests; the interpreter lock is released meanwhile, and the Python result is
// built afterwards from the native container it filled.
#include "wrapper_python/FieldQueries.h"

#include <memory>
#include <vector>

#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "util/TC_Logger.h"
#include "wrapper_python/GilGuards.h"
#include "wrapper_python/PyArgs.h"
#include "wrapper_python/SeriesFieldForms.h"
#include "wrapper_python/TableFieldForms.h"

namespace API2Py {

namespace bp = boost::python;

namespace {

// Runs `query` on the data-host client of the current data manager without the interpreter lock.
template <typename Query>
void withDataProxy(const Query& query) {
    // The manager is fetched while the lock is still held, and the shared pointer keeps it alive
    // until the query returns.
    const std::shared_ptr<ryn::DataManager> manager = ryn::DataManager::getInstance();
    // Python objects must not be touched from here to the end of the scope, so every query lambda
    // captures only native strings and containers converted beforehand. The destructor takes the
    // lock back even when the query throws, so the exception reaches the caller with the lock
    // held.
    GilReleased released;
    query(manager->getDataProxy());
}

// The column names are read from the Python list after the query, one by one.
template <typename Query>
bp::object tableQuery(const bp::list& columns, bool columnForm, const Query& query) {
    // Both containers are filled without the lock; tableFieldToPython runs only after
    // withDataProxy has returned and the lock is held again.
    algo::TableFieldInfo info;
    algo::TableField table;
    withDataProxy([&](ryn::DataProxy& proxy) { query(proxy, info, table); });
    return tableFieldToPython(info, table, columns, columnForm);
}

}  // namespace

bp::object getFieldsOneDay(const bp::list& symbols, const bp::list& fieldNames, int32_t tradeDate, bool columnForm) {
    // Both lists are converted before the lock is released, because the lambda may not read Python
    // objects; a list item that is not a text raises TypeError here, before any request is made.
    const std::vector<std::string> symbolTexts = textVector(symbols);
    const std::vector<std::string> fields = textVector(fieldNames);
    SymbolFieldValues values;
    // values is captured by reference, so the proxy fills the container declared on the line
    // above, and the conversion reads it afterwards.
    withDataProxy([&](ryn::DataProxy& proxy) { proxy.getFieldsOneDay(symbolTexts, fields, tradeDate, values); });
    return oneDayFieldsToPython(values, tradeDate, columnForm);
}

// The symbol is a native string already, so only the field names need converting; the symbol is
// handed to the conversion as well as to the query.
bp::object getFieldsRangeDays(const std::string& symbol, const bp::list& fieldNames, int32_t startDate,
                              int32_t endDate, bool columnForm) {
    const std::vector<std::string> fields = textVector(fieldNames);
    DateFieldValues values;
    withDataProxy([&](ryn::DataProxy& proxy) { proxy.getFieldsRangeDays(symbol, fields, startDate, endDate, values); });
    return severalDaysFieldsToPython(values, symbol, columnForm);
}

// Same flow as getFieldsRangeDays, but endDate and count replace the start and end dates in the
// request; the result container and its conversion are the same.
bp::object getFieldsCountDays(const std::string& symbol, const bp::list& fieldNames, int32_t endDate, int32_t count,
                              bool columnForm) {
    const std::vector<std::string> fields = textVector(fieldNames);
    DateFieldValues values;
    withDataProxy([&](ryn::DataProxy& proxy) { proxy.getFieldsCountDays(symbol, fields, endDate, count, values); });
    return severalDaysFieldsToPython(values, symbol, columnForm);
}

bp::object getStockFinFields(const bp::list& symbols, const bp::list& fieldNames, int32_t tradeDate,
                             const std::string& reportPeriod, bool columnForm) {
    const std::vector<std::string> symbolTexts = textVector(symbols);
    const std::vector<std::string> fields = textVector(fieldNames);
    SeasonFieldValues values;
    withDataProxy([&](ryn::DataProxy& proxy) {
        proxy.getFieldsOneSeason(symbolTexts, fields, tradeDate, reportPeriod, values);
    });
    // Only three sizes are logged: the symbol count, the field-name count and the number of
    // entries in the result. The labels in the text stand as they are.
    KLOG_INFO("getStockFinFields symbols:" << symbolTexts.size() << ",fieldsJson:" << fields.size()
                                           << ",resjsonstr" << values.size());
    return seasonFieldsToPython(values, tradeDate, columnForm);
}

bp::object getTableFieldOneDay(const std::string& symbol, const std::string& fieldName, int32_t tradeDate,
                               const bp::list& columns, bool columnForm) {
    // Table queries share tableQuery: this lambda only forwards the arguments to the client, and
    // the column list and column form are used in the conversion alone.
    return tableQuery(columns, columnForm, [&](ryn::DataProxy& proxy, algo::TableFieldInfo& info, algo::TableField& table) {
        proxy.getTableFieldOneDay(symbol, fieldName, tradeDate, info, table);
    });
}

bp::object getTableFieldRangeDays(const std::string& symbol, const std::string& fieldName, int32_t startDate,
                                  int32_t endDate, const bp::list& columns, bool columnForm) {
    // The same table flow over a date range; startDate and endDate are passed unchanged.
    return tableQuery(columns, columnForm, [&](ryn::DataProxy& proxy, algo::TableFieldInfo& info, algo::TableField& table) {
        proxy.getTableFieldRangeDays(symbol, fieldName, startDate, endDate, info, table);
    });
}

bp::object getTableFieldCountDays(const std::string& symbol, const std::string& fieldName, int32_t endDate,
                                  int32_t count, const bp::list& columns, bool columnForm) {
    // The same table flow, given an end date and a count instead of a range.
    return tableQuery(columns, columnForm, [&](ryn::DataProxy& proxy, algo::TableFieldInfo& info, algo::TableField& table) {
        proxy.getTableFieldCountDays(symbol, fieldName, endDate, count, info, table);
    });
}

// Custom fields are registered for callers that use them, but nothing is stored or sent.
void setSymbolField(const std::string&, const std::string&, int32_t, double) {}
// Like setSymbolField, these take their arguments and return at once.
void setSymbolFieldNone(const std::string&, const std::string&, int32_t) {}
void setCustomField(const std::string&) {}
void saveCustomField() {}

}  // namespace API2Py
