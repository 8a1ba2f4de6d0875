#pragma once
// The fixed part of the lines one logging statement writes: "[", the source file's base name,
// "::", the qualified function name, "::", the line number and a blank. The logging macros make
// one per statement, once, so a line only adds the thread id and the message.
#include <string>

namespace sdkzif {

class LogSite {
public:
    LogSite(const char* sourcePath, const char* prettyFunction, int line);

    const std::string& prefix() const { return prefix_; }

    // The text after the last '/' of `sourcePath`, or all of it when it has none.
    static const char* sourceBaseName(const char* sourcePath);

private:
    std::string prefix_;
};

}  // namespace sdkzif
