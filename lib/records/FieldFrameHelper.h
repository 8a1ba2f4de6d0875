#pragma once
// Access to the cells of one table row (algo::FieldFrame).
#include <cstdint>

#include "records/algo/FieldFrame.h"
#include "records/algo/FieldValue.h"

namespace ryn {

class FieldFrameHelper {
public:
    // Binds to the row, which must outlive this object.
    explicit FieldFrameHelper(const algo::FieldFrame& row) : row_(&row) {}

    // The cell of column number `index`, or null when the row has no cell there. Column numbers
    // come from the data host's descriptor, so a negative or too large one is absent rather than
    // read out of bounds.
    const algo::FieldValue* getFieldValue(int32_t index) const;

private:
    const algo::FieldFrame* row_;
};

}  // namespace ryn
