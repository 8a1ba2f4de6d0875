#pragma once
// The logger's levels: a line is written when its level is at most the logger's level.
#include <cstdint>
#include <string>

namespace sdkzif {

enum LogLevel : int32_t {
    LOG_LEVEL_ANY = 0,    // written whatever the level
    LOG_LEVEL_NONE = 1,   // the logger's level that lets no line of the system through
    LOG_LEVEL_ERROR = 2,
    LOG_LEVEL_WARN = 3,
    LOG_LEVEL_INFO = 4,
    LOG_LEVEL_DEBUG = 5,  // the default
    LOG_LEVEL_ZIF = 6,
};

// The name a line's head shows for `level` ("ANY", "NONE_LOG", "ERROR", "WARN", "INFO", "DEBUG",
// "ZIF"); empty for a number outside 0..6.
const char* logLevelName(int32_t level);

// The level that a configuration names, by exact, case-sensitive match of "NONE", "ERROR",
// "WARN", "INFO", "DEBUG" or "ZIF"; -1 for any other text.
int32_t logLevelOfName(const std::string& name);

}  // namespace sdkzif
