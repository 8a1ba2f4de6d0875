/*
 * Turns the field-value maps into Python results. The nested form walks each row and converts
 * every value by the kind that fieldKindOf gives its name. The column form first gathers the union
 * of field names, then fills a name-by-row matrix in one ordered pass and turns each column into a
 * numpy array of that kind. The key columns and the field matrix both follow the map's own row
 * order, so entry i of every column belongs to the same row.
 */
#include "wrapper_python/SeriesFieldForms.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "wrapper_python/FieldValueRules.h"
#include "wrapper_python/NumpyColumns.h"
#include "wrapper_python/PyValues.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// Fill for the cells of rows that lack a field; for flag and integer kinds, fieldColumn later
// passes it through the flag rule or the integer truncation like any other value.
const double kMissing = std::numeric_limits<double>::quiet_NaN();

using FlagRule = bool (*)(double);

bp::object keyObject(const std::string& key) { return textObject(key); }
bp::object keyObject(int32_t key) { return intObject(key); }

bp::object nestedValue(const std::string& fieldName, double value, int32_t decimals) {
    switch (fieldKindOf(fieldName)) {
        case FieldKind::FLAG:
            return boolObject(nestedFlag(value));
        case FieldKind::INTEGER:
            // A NaN integer stays a Python float, since no int can hold it; numbers, and any kind
            // not listed, fall through to rounding.
            return std::isnan(value) ? floatObject(value) : intObject(truncatedToInt32(value));
        case FieldKind::NUMBER:
            break;
    }
    return floatObject(roundedToDecimals(value, decimals));
}

template <typename Key>
bp::dict nestedForm(const std::map<Key, std::map<std::string, double>>& rows, int32_t decimals) {
    bp::dict outer;
    for (const auto& row : rows) {
        bp::dict inner;
        for (const auto& field : row.second) {
            inner[textObject(field.first)] = nestedValue(field.first, field.second, decimals);
        }
        outer[keyObject(row.first)] = inner;
    }
    return outer;
}

// Both containers iterate in name order, so after the size check an element-by-element compare
// proves the same names; e.g. names {a, b} and fields {a, c} differ at the second step.
bool sameFieldNames(const std::set<std::string>& names, const std::map<std::string, double>& fields) {
    return names.size() == fields.size() &&
           std::equal(names.begin(), names.end(), fields.begin(),
                      [](const std::string& name, const auto& field) { return name == field.first; });
}

// Every field that some row carries, in name order. Rows normally carry the same fields, which
// a walk beside the names confirms without a lookup.
template <typename Row>
std::set<std::string> fieldNamesOf(const std::map<Row, std::map<std::string, double>>& rows) {
    std::set<std::string> names;
    for (const auto& row : rows) {
        // A row with exactly the names gathered so far adds nothing, so its inserts are skipped.
        if (sameFieldNames(names, row.second)) continue;
        for (const auto& field : row.second) {
            names.insert(field.first);
        }
    }
    return names;
}

bp::object fieldColumn(const std::string& fieldName, const std::vector<double>& values, FlagRule flagRule) {
    switch (fieldKindOf(fieldName)) {
        case FieldKind::FLAG: {
            std::vector<bool> flags;
            flags.reserve(values.size());
            for (double value : values) flags.push_back(flagRule(value));
            return boolColumn(flags);
        }
        case FieldKind::INTEGER: {
            std::vector<int32_t> integers;
            integers.reserve(values.size());
            for (double value : values) integers.push_back(truncatedToInt32(value));
            return int32Column(integers);
        }
        case FieldKind::NUMBER:
            break;
    }
    return float64Column(values);
}

// Adds one column per field, padded where a row lacks the field. Each row is walked once beside
// the sorted field names (both in name order), so no field is looked up.
template <typename Row>
void addFieldColumns(bp::dict& columns, const std::map<Row, std::map<std::string, double>>& rows,
                     FlagRule flagRule) {
    const std::set<std::string> names = fieldNamesOf(rows);
    // One NaN-filled vector per field name, each as long as the row count, indexed [column][row].
    std::vector<std::vector<double>> values(names.size(), std::vector<double>(rows.size(), kMissing));
    size_t rowIndex = 0;
    for (const auto& row : rows) {
        // Restarts at the first name for each row; the row's names are a sorted subset of names,
        // so the while loop always stops on a match. E.g. names {a, b, c} and a row {b, c}: b
        // lands in column 1, c in column 2, and the row's a cell keeps kMissing.
        auto name = names.begin();
        size_t column = 0;
        for (const auto& field : row.second) {
            while (*name != field.first) {
                ++name;
                ++column;
            }
            values[column][rowIndex] = field.second;
        }
        ++rowIndex;
    }
    // The counter follows the set's order, the same order that filled values.
    size_t column = 0;
    for (const std::string& fieldName : names) {
        columns[textObject(fieldName)] = fieldColumn(fieldName, values[column++], flagRule);
    }
}

}  // namespace

bp::object oneDayFieldsToPython(const SymbolFieldValues& values, int32_t tradeDate, bool columnForm) {
    if (!columnForm) {
        return nestedForm(values, ONE_DAY_DECIMALS);
    }
    std::vector<std::string> symbols;
    for (const auto& row : values) symbols.push_back(row.first);
    bp::dict columns;
    // Every row shares the one trade date, repeated once per symbol.
    columns["tradeDate"] = int32Column(std::vector<int32_t>(symbols.size(), tradeDate));
    columns["symbol"] = textColumn(symbols);
    addFieldColumns(columns, values, &oneDayColumnFlag);
    return columns;
}

bp::object severalDaysFieldsToPython(const DateFieldValues& values, const std::string& symbol, bool columnForm) {
    if (!columnForm) {
        return nestedForm(values, SEVERAL_DAYS_DECIMALS);
    }
    std::vector<int32_t> dates;
    for (const auto& row : values) dates.push_back(row.first);
    bp::dict columns;
    columns["tradeDate"] = int32Column(dates);
    // The single symbol is repeated once per date row.
    columns["symbol"] = repeatedTextColumn(symbol, dates.size());
    addFieldColumns(columns, values, &severalDaysColumnFlag);
    return columns;
}

bp::object seasonFieldsToPython(const SeasonFieldValues& values, int32_t tradeDate, bool columnForm) {
    if (!columnForm) {
        bp::dict outer;
        for (const auto& row : values) {
            bp::dict inner;
            for (const auto& field : row.second) {
                bp::dict entry;
                const double value = field.second.first;
                // A NaN value becomes None rather than a rounded float.
                entry["value"] = std::isnan(value) ? bp::object() : floatObject(roundedToDecimals(value, SEASON_DECIMALS));
                entry["reportdate"] = intObject(field.second.second);
                inner[textObject(field.first)] = entry;
            }
            outer[textObject(row.first)] = inner;
        }
        return outer;
    }
    bp::dict columns;
    // No symbols give an empty dict, without even the tradeDate and symbol columns.
    if (values.empty()) {
        return columns;
    }
    std::vector<std::string> symbols;
    std::vector<int32_t> reportDates;
    SymbolFieldValues numbers;
    for (const auto& row : values) {
        symbols.push_back(row.first);
        // The report date is that of the symbol's first field in name order, or -1 when the symbol
        // has no fields; only the values go into numbers, so the shared column builder can be
        // reused.
        reportDates.push_back(row.second.empty() ? -1 : row.second.begin()->second.second);
        std::map<std::string, double>& symbolNumbers = numbers[row.first];
        for (const auto& field : row.second) symbolNumbers[field.first] = field.second.first;
    }
    columns["tradeDate"] = int32Column(std::vector<int32_t>(symbols.size(), tradeDate));
    columns["symbol"] = textColumn(symbols);
    // Season columns use the one-day flag rule.
    addFieldColumns(columns, numbers, &oneDayColumnFlag);
    columns["reportdate"] = int32Column(reportDates);
    return columns;
}

}  // namespace API2Py
