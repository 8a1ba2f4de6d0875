#pragma once
// Console text colour (stands in for SetConsoleTextAttribute on the standard output handle): the
// system's warnings are shown between attribute 4 (red) and attribute 7 (the normal colour). On
// Linux the attributes become ANSI escape codes, written only when standard output is a
// terminal, so that redirected output stays plain text.
#include <cstdint>
#include <string>

namespace sdkzif {
namespace platform {

constexpr int32_t CONSOLE_ATTRIBUTE_RED = 4;
constexpr int32_t CONSOLE_ATTRIBUTE_NORMAL = 7;

// The escape code of an attribute: red for 4, the reset code for 7 and for any other value.
std::string consoleAttributeCode(int32_t attribute);

// Writes the attribute's code to standard output when it is a terminal; nothing otherwise.
void setConsoleTextAttribute(int32_t attribute);

}  // namespace platform
}  // namespace sdkzif
