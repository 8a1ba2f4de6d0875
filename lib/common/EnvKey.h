#pragma once

#include <string>

// Keys of environment parameters; each holds its own name.
// Namespace-scope const strings have internal linkage: every source file holds its own copy.
namespace ryn
{

const std::string EPK_NOTE = "EPK_NOTE";
const std::string EPK_HOST = "EPK_HOST";
const std::string EPK_PID = "EPK_PID";

} // namespace ryn
