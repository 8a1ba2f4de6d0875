#pragma once
// How the daily field store learns a field's definition (its kind decides which delete removes
// its file). The store's owner hands in the registry of field definitions of the market-data
// services; the store itself knows nothing of that registry.
#include <functional>
#include <string>

#include "records/algo/Factor.h"

namespace ryn {

// (field name, definition out) -> 0 with the definition filled, or a non-zero error code when
// the field has no definition.
using FieldDefinitionLookup = std::function<int(const std::string& fieldName, algo::Factor& factor)>;

}  // namespace ryn
