#pragma once
// One depth level of a quote (Python class "QtyPrice"); mirrors algo::QtyPrice.
// A plain value: every number 0, every flag false, every text and list empty.
#include <cstdint>
#include <string>

namespace ryn {

struct RynQtyPrice {
    double quantity = 0.0;
    double price = 0.0;
};

}  // namespace ryn
