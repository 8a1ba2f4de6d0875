#pragma once

#include <string>

// strftime formats of a date, a date with the hour, and a date with hour and minute, all digits
// without separators ("20240102", "2024010209", "202401020930").
// Namespace-scope const strings have internal linkage: every source file holds its own copy.
namespace ryn
{

const std::string DATE_FORMAT_DAY = "%Y%m%d";
const std::string DATE_FORMAT_HOUR = "%Y%m%d%H";
const std::string DATE_FORMAT_MINUTE = "%Y%m%d%H%M";

} // namespace ryn
