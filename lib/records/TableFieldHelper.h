#pragma once
// Access to one table (algo::TableField) for the data services and the Python table getters:
// sets its columns, inserts rows in order and finds columns by name and number.
#include <cstdint>
#include <string>
#include <vector>

#include "records/algo/FieldFrame.h"
#include "records/algo/FieldInfo.h"
#include "records/algo/TableField.h"

namespace ryn {

class TableFieldHelper {
public:
    // Binds to the table (which must outlive this object) and replaces its columns with a copy
    // of `columns`.
    TableFieldHelper(algo::TableField& table, const std::vector<algo::FieldInfo>& columns);

    // Inserts a copy of the row after every row with a smaller or equal (tradeDate, subKey), so
    // the rows stay ascending when all of them come through here.
    void addFieldFrame(const algo::FieldFrame& row);

    // The column number of the first column named `name` (exact bytes), -1 when none is.
    int32_t getFieldIndex(const std::string& name) const;

    // The type of the first column whose number is `index`, 0 when none has it.
    int32_t getFieldType(int32_t index) const;

private:
    algo::TableField* table_;
};

}  // namespace ryn
