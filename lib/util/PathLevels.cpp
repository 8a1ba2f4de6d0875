/*
 * Splits a path into the prefixes that end each non-empty step, and tells whether such a prefix
 * ends in a "." or ".." step.
 */
#include "util/PathLevels.h"

namespace sdkzif {

std::vector<std::string> pathLevels(const std::string& path) {
    std::vector<std::string> levels;
    for (size_t end = 0; end < path.size(); ++end) {
        // A step ends at a non-separator followed by '/' or the end of the text: in "a//b/" only
        // 'a' and 'b' qualify, which gives "a" and "a//b".
        const bool stepEndsHere = path[end] != '/' && (end + 1 == path.size() || path[end + 1] == '/');
        if (stepEndsHere) levels.push_back(path.substr(0, end + 1));
    }
    return levels;
}

bool endsInDotStep(const std::string& level) {
    const size_t separator = level.rfind('/');
    const std::string step = separator == std::string::npos ? level : level.substr(separator + 1);
    return step == "." || step == "..";
}

}  // namespace sdkzif
