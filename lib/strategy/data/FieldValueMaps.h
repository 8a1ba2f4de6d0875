#pragma once
// The maps in which series and season field values are answered, from the data-host client up
// to the Python forms.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace ryn {

// symbol -> field -> value (one trade date)
using SymbolFieldValues = std::map<std::string, std::map<std::string, double>>;
// trade date -> field -> value (one symbol)
using DateFieldValues = std::map<int32_t, std::map<std::string, double>>;
// symbol -> field -> (value, report date; -1 without a report)
using SeasonFieldValues = std::map<std::string, std::map<std::string, std::pair<double, int32_t>>>;

}  // namespace ryn
