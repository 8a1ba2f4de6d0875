/*
 * Converts a table field into a Python dict with "tradeDate" first and then one entry per
 * requested column. For each column, collectColumn walks every row and appends all values of that
 * row's cell, repeating the row's date once per value. valuesObject then turns the collected
 * values into either lists or numpy arrays. Column names and types come from the descriptor's
 * FieldInfo list.
 */
#include "wrapper_python/TableFieldForms.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "wrapper_python/NumpyColumns.h"
#include "wrapper_python/PyValues.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// The type codes of FieldInfo.type; tableFieldToPython rejects every other code before it collects
// a column.
constexpr int32_t kIntColumn = 1;
constexpr int32_t kDoubleColumn = 2;
constexpr int32_t kStringColumn = 3;

// The first column with a matching name wins; no match throws StrategyException.
const algo::FieldInfo& columnNamed(const std::vector<algo::FieldInfo>& fieldInfo, const std::string& name) {
    for (const algo::FieldInfo& column : fieldInfo) {
        if (column.name == name) {
            return column;
        }
    }
    throw ryn::StrategyException("not found the section: " + name);
}

// The values of one column over all rows, with the row's date once per value.
struct ColumnValues {
    // The dates always have the same length as whichever value vector was filled, and only one
    // value vector is filled per column.
    std::vector<int32_t> dates;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<std::string> strings;
};

template <typename T>
void appendCell(ColumnValues& column, int32_t tradeDate, const std::vector<T>& cell, std::vector<T>& into) {
    into.insert(into.end(), cell.begin(), cell.end());
    // A cell with three values in a row dated d appends d three times, and an empty cell appends
    // nothing.
    column.dates.insert(column.dates.end(), cell.size(), tradeDate);
}

ColumnValues collectColumn(const algo::TableField& table, const algo::FieldInfo& info) {
    ColumnValues column;
    for (const algo::FieldFrame& frame : table.frames) {
        // A row whose values are too short for the column's index adds neither values nor dates,
        // which keeps both vectors the same length.
        if (info.index < 0 || static_cast<size_t>(info.index) >= frame.values.size()) {
            continue;
        }
        const algo::FieldValue& cell = frame.values[static_cast<size_t>(info.index)];
        if (info.type == kIntColumn) {
            appendCell(column, frame.tradeDate, cell.intValues, column.ints);
        } else if (info.type == kDoubleColumn) {
            appendCell(column, frame.tradeDate, cell.doubleValues, column.doubles);
        } else {
            appendCell(column, frame.tradeDate, cell.stringValues, column.strings);
        }
    }
    return column;
}

template <typename T>
bp::list numberListOf(const std::vector<T>& values) {
    bp::list list;
    for (const T& value : values) list.append(value);
    return list;
}

bp::list textListOf(const std::vector<std::string>& values) {
    bp::list list;
    // Each text goes through textObject, the module's own decoding, rather than Boost.Python's
    // strict UTF-8 conversion.
    for (const std::string& value : values) list.append(textObject(value));
    return list;
}

bp::object valuesObject(const ColumnValues& column, int32_t type, bool columnForm) {
    if (type == kIntColumn) {
        return columnForm ? bp::object(int32Column(column.ints)) : numberListOf(column.ints);
    }
    if (type == kDoubleColumn) {
        return columnForm ? bp::object(float64Column(column.doubles)) : numberListOf(column.doubles);
    }
    return columnForm ? textColumn(column.strings) : bp::object(textListOf(column.strings));
}

std::vector<std::string> requestedColumns(const bp::list& columns, const std::vector<algo::FieldInfo>& fieldInfo) {
    std::vector<std::string> names;
    // All descriptor names are returned only when the caller's list is empty. Otherwise the result
    // is empty, and the caller reads the names from its own list.
    if (bp::len(columns) == 0) {
        for (const algo::FieldInfo& column : fieldInfo) names.push_back(column.name);
    }
    return names;
}

}  // namespace

bp::object tableFieldToPython(const algo::TableFieldInfo& info, const algo::TableField& table,
                              const bp::list& columns, bool columnForm) {
    if (table.frames.empty()) {
        return columnForm ? bp::object(bp::list()) : bp::object(bp::dict());
    }
    const std::vector<std::string> allColumns = requestedColumns(columns, info.fieldInfo);
    // With an empty list and a descriptor with no columns, the count is 0 and the result is
    // {"tradeDate": []}.
    const bp::ssize_t requestedCount = allColumns.empty() ? bp::len(columns) : static_cast<bp::ssize_t>(allColumns.size());
    bp::dict result;
    result["tradeDate"] = bp::list();
    for (bp::ssize_t position = 0; position < requestedCount; ++position) {
        // Items of the caller's list are read one by one: a non-text raises at its turn.
        const std::string name =
            allColumns.empty() ? std::string(bp::extract<std::string>(columns[position])) : allColumns[position];
        const algo::FieldInfo& column = columnNamed(info.fieldInfo, name);
        if (column.type != kIntColumn && column.type != kDoubleColumn && column.type != kStringColumn) {
            throw ryn::StrategyException("unsupported data type.");
        }
        const ColumnValues values = collectColumn(table, column);
        // "tradeDate" keeps its first place; the last column's dates remain.
        result["tradeDate"] =
            columnForm ? bp::object(int32Column(values.dates)) : bp::object(numberListOf(values.dates));
        // A name requested twice writes the same key twice, so it appears once in the result.
        result[textObject(name)] = valuesObject(values, column.type, columnForm);
    }
    return result;
}

}  // namespace API2Py
