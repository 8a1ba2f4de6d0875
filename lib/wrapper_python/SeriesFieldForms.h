#pragma once
// Series and season field values as Python results: the nested form (dicts of dicts, numbers
// rounded) or the column form (a dict of numpy columns, one entry per row: "tradeDate", "symbol",
// then one column per field in name order). A row that lacks a field gets the column's missing
// value (NaN, False, or INT32_MIN for "LIST_STA"), so every column lines up with the rows.
#include <boost/python.hpp>

#include <cstdint>
#include <string>

#include "strategy/data/FieldValueMaps.h"

namespace API2Py {

using ryn::DateFieldValues;
using ryn::SeasonFieldValues;
using ryn::SymbolFieldValues;

// One trade date, rows by symbol.
boost::python::object oneDayFieldsToPython(const SymbolFieldValues& values, int32_t tradeDate, bool columnForm);
// One symbol, rows by trade date.
boost::python::object severalDaysFieldsToPython(const DateFieldValues& values, const std::string& symbol,
                                                bool columnForm);
// Season fields: nested {"value": float or None, "reportdate": int} per symbol and field; the
// column form adds "reportdate" (that of each symbol's first field) and is {} without symbols.
boost::python::object seasonFieldsToPython(const SeasonFieldValues& values, int32_t tradeDate, bool columnForm);

}  // namespace API2Py
