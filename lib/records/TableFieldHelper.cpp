/*
 * Works on a table it does not own through a stored pointer. The constructor copies the columns
 * in, and addFieldFrame keeps the rows sorted by tradeDate, then subKey, using binary searches.
 * The two lookups scan the columns linearly.
 */
#include "records/TableFieldHelper.h"

#include <algorithm>
#include <iterator>

namespace ryn {

TableFieldHelper::TableFieldHelper(algo::TableField& table,
                                   const std::vector<algo::FieldInfo>& columns)
    : table_(&table) {
    table_->fieldInfo = columns;
}

void TableFieldHelper::addFieldFrame(const algo::FieldFrame& row) {
    std::vector<algo::FieldFrame>& frames = table_->frames;
    // Finds the position after every row whose tradeDate is not greater than the new one. For
    // example, dates [1,2,2,3] with a new date 2 give the position before 3.
    auto position = std::upper_bound(
        frames.begin(), frames.end(), row.tradeDate,
        [](int32_t tradeDate, const algo::FieldFrame& frame) { return tradeDate < frame.tradeDate; });
    // Only when rows of the same date exist does subKey decide the position.
    if (position != frames.begin() && std::prev(position)->tradeDate == row.tradeDate) {
        // Within the rows of the same trade date, order by the second key.
        const auto sameDateBegin = std::lower_bound(
            frames.begin(), position, row.tradeDate,
            [](const algo::FieldFrame& frame, int32_t tradeDate) { return frame.tradeDate < tradeDate; });
        // Rows with an equal subKey stay ahead of the new one, so equal keys keep their insertion
        // order.
        position = std::upper_bound(
            sameDateBegin, position, row.subKey,
            [](int32_t subKey, const algo::FieldFrame& frame) { return subKey < frame.subKey; });
    }
    frames.insert(position, row);
}

int32_t TableFieldHelper::getFieldIndex(const std::string& name) const {
    for (const algo::FieldInfo& column : table_->fieldInfo) {
        if (column.name == name) return column.index;
    }
    return -1;
}

int32_t TableFieldHelper::getFieldType(int32_t index) const {
    for (const algo::FieldInfo& column : table_->fieldInfo) {
        if (column.index == index) return column.type;
    }
    return 0;
}

}  // namespace ryn
