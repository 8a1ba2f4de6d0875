#pragma once
// The id of the strategy's static configuration: the start of the data manager's ERROR lines and
// of some of its exception texts.
#include <string>

namespace ryn {

std::string configuredStrategyId();

}  // namespace ryn
