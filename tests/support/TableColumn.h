#pragma once
// A column description of a table field, as the data host sends it, for tests that build tables.
#include <cstdint>
#include <string>

#include "records/algo/FieldInfo.h"

namespace kolvex3test {

inline algo::FieldInfo tableColumn(int32_t index, int32_t type, const std::string& name) {
    algo::FieldInfo info;
    info.index = index;
    info.type = type;
    info.name = name;
    return info;
}

}  // namespace kolvex3test
