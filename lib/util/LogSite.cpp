#include "util/LogSite.h"

#include <cstring>

#include "util/QualifiedFunctionName.h"

namespace sdkzif {

LogSite::LogSite(const char* sourcePath, const char* prettyFunction, int line)
    : prefix_("[" + std::string(sourceBaseName(sourcePath)) +
              "::" + qualifiedFunctionName(prettyFunction) + "::" + std::to_string(line) + " ") {}

const char* LogSite::sourceBaseName(const char* sourcePath) {
    const char* lastSeparator = std::strrchr(sourcePath, '/');
    // Returns a pointer into the caller's text, not a copy.
    return lastSeparator == nullptr ? sourcePath : lastSeparator + 1;
}

}  // namespace sdkzif
