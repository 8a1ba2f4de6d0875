#pragma once
// What a test's steps print on standard output while the process's logger admits a level: until
// the log set-up the logger writes every line there, next to the console texts of the code.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/GlobalEnv.h"
#include "support/ScopedLogLevel.h"
#include "util/TC_Logger.h"

namespace kolvex3test {

// Lines written at once to standard output again, as before the log set-up of a start-up, which
// switches them to files for the rest of the process (also after the run's end).
inline void logToStandardOutput() {
    ryn::GlobalEnv::getInstance()->stopLog();
    sdkzif::TC_DefaultLogger& logger = sdkzif::globalLogger();
    logger.getRoll()->detachThreadGroup();
    logger.getRoll()->init("", "");  // no file: standard output
}

// Runs the steps with the logger at `level` ("ERROR", "INFO", "DEBUG") and returns what they
// printed; the logger has the level it had before again afterwards.
inline std::string outputWhileLogging(const std::string& level, const std::function<void()>& steps) {
    logToStandardOutput();
    const ScopedLogLevel logging(level);
    testing::internal::CaptureStdout();
    try {
        steps();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

// How often the text occurs in the output.
inline size_t occurrences(const std::string& output, const std::string& text) {
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++count;
    return count;
}

}  // namespace kolvex3test
