#pragma once
// The digits '0' to '9' of plain ASCII text, whatever the C locale says (std::isdigit follows it).

namespace sdkzif {

inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace sdkzif
