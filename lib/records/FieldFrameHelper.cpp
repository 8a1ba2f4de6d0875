/*
 * Looks up a cell by column number, testing negatives before the size_t cast.
 */
#include "records/FieldFrameHelper.h"

namespace ryn {

const algo::FieldValue* FieldFrameHelper::getFieldValue(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= row_->values.size()) return nullptr;
    return &row_->values[static_cast<std::size_t>(index)];
}

}  // namespace ryn
