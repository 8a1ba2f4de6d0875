#pragma once
// One value read from the daily field store: a field's value for a symbol at one trade date.
#include <string>

namespace ryn {

struct DailyFieldRow {
    double value = 0.0;
    std::string field;
    std::string symbol;
};

}  // namespace ryn
