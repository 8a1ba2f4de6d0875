#pragma once
// Sets the process logger's level for as long as the object lives and then puts back the level
// it found, so that a test that quiets (or widens) the log leaves the next test of its binary the
// logger it expects.
#include <string>

#include "util/LogLevel.h"
#include "util/TC_Logger.h"

namespace kolvex3test {

class ScopedLogLevel {
public:
    explicit ScopedLogLevel(const std::string& level) : _found(nameOf(sdkzif::globalLogger().getLevel())) {
        sdkzif::globalLogger().setLogLevel(level);
    }
    ~ScopedLogLevel() { sdkzif::globalLogger().setLogLevel(_found); }
    ScopedLogLevel(const ScopedLogLevel&) = delete;
    ScopedLogLevel& operator=(const ScopedLogLevel&) = delete;

private:
    // The name setLogLevel takes for a level (a line's head shows "NONE_LOG" for NONE).
    static std::string nameOf(int32_t level) {
        return level == sdkzif::LOG_LEVEL_NONE ? "NONE" : sdkzif::logLevelName(level);
    }

    const std::string _found;
};

}  // namespace kolvex3test
