#pragma once

#include <string>

// Names of data kinds.
// Namespace-scope const strings have internal linkage: every source file holds its own copy.
namespace ryn
{

const std::string DATA_NAME_KBAR = "kbar";
const std::string DATA_NAME_MACD = "macd";

} // namespace ryn
