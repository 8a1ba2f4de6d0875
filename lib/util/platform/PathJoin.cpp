/*
 * Builds a path from a directory and a name, adding '/' only when the directory does not already
 * end with one.
 */
#include "util/platform/PathJoin.h"

namespace sdkzif {

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + '/' + name;
}

}  // namespace sdkzif
