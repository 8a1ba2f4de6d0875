/*
 * Maps console attributes to ANSI codes and writes them only to a terminal, so piped output
 * carries no escapes.
 */
#include "util/platform/ConsoleColour.h"

#include <unistd.h>

#include <iostream>

namespace sdkzif {
namespace platform {

std::string consoleAttributeCode(int32_t attribute) {
    return attribute == CONSOLE_ATTRIBUTE_RED ? "\033[31m" : "\033[0m";
}

void setConsoleTextAttribute(int32_t attribute) {
    if (::isatty(STDOUT_FILENO) == 1) std::cout << consoleAttributeCode(attribute) << std::flush;
}

}  // namespace platform
}  // namespace sdkzif
