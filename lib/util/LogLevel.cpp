/*
 * Converts between log level numbers and the names used in log line heads and in configuration.
 */
#include "util/LogLevel.h"

namespace sdkzif {

const char* logLevelName(int32_t level) {
    static const char* const names[] = {"ANY", "NONE_LOG", "ERROR", "WARN", "INFO", "DEBUG", "ZIF"};
    // The range check keeps the index inside the seven names, which sit in level order.
    if (level < LOG_LEVEL_ANY || level > LOG_LEVEL_ZIF) return "";
    return names[level];
}

int32_t logLevelOfName(const std::string& name) {
    struct NamedLevel {
        const char* name;
        int32_t level;
    };
    // Neither "ANY" nor "NONE_LOG" is accepted here; "NONE" maps to LOG_LEVEL_NONE.
    static const NamedLevel accepted[] = {
        {"ERROR", LOG_LEVEL_ERROR}, {"WARN", LOG_LEVEL_WARN}, {"DEBUG", LOG_LEVEL_DEBUG},
        {"NONE", LOG_LEVEL_NONE},   {"INFO", LOG_LEVEL_INFO}, {"ZIF", LOG_LEVEL_ZIF},
    };
    for (const NamedLevel& entry : accepted) {
        if (name == entry.name) return entry.level;
    }
    return -1;
}

}  // namespace sdkzif
