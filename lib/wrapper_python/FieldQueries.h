/*
 * Declares the field-query functions the module binds: each takes Python lists of names plus
 * native dates and a columnForm switch that picks one of two result shapes, and returns a Python
 * object built only after the native query has finished.
 */
#pragma once
// The data-field queries of DataApiBase: series, season and table fields, as nested dicts or as
// dicts of numpy columns; and the custom-field functions, which have no effect.
#include <boost/python.hpp>

#include <cstdint>
#include <string>

namespace API2Py {

// Several symbols on one trade date; the same tradeDate is passed both to the query and to the
// conversion of its result.
boost::python::object getFieldsOneDay(const boost::python::list& symbols, const boost::python::list& fieldNames,
                                      int32_t tradeDate, bool columnForm);
// One symbol over a span of dates; startDate and endDate go to the data-host client unchanged.
boost::python::object getFieldsRangeDays(const std::string& symbol, const boost::python::list& fieldNames,
                                         int32_t startDate, int32_t endDate, bool columnForm);
boost::python::object getFieldsCountDays(const std::string& symbol, const boost::python::list& fieldNames,
                                         int32_t endDate, int32_t count, bool columnForm);
// reportPeriod is a text passed unchanged to the client's one-season query.
boost::python::object getStockFinFields(const boost::python::list& symbols, const boost::python::list& fieldNames,
                                        int32_t tradeDate, const std::string& reportPeriod, bool columnForm);
// The columns list is read only after the query has filled the table, together with columnForm.
boost::python::object getTableFieldOneDay(const std::string& symbol, const std::string& fieldName,
                                          int32_t tradeDate, const boost::python::list& columns,
                                          bool columnForm);
boost::python::object getTableFieldRangeDays(const std::string& symbol, const std::string& fieldName,
                                             int32_t startDate, int32_t endDate,
                                             const boost::python::list& columns, bool columnForm);
boost::python::object getTableFieldCountDays(const std::string& symbol, const std::string& fieldName,
                                             int32_t endDate, int32_t count, const boost::python::list& columns,
                                             bool columnForm);

void setSymbolField(const std::string& symbol, const std::string& fieldName, int32_t date, double value);
void setSymbolFieldNone(const std::string& symbol, const std::string& fieldName, int32_t date);
void setCustomField(const std::string& fieldName);
void saveCustomField();

}  // namespace API2Py
