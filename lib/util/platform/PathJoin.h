#pragma once
// The one place where paths are put together: every path is built with '/' as its separator.
#include <string>

namespace sdkzif {

// `directory` and `name` joined by one '/'. No separator is added when `directory` is empty
// or already ends with '/'. Both parts are otherwise taken as given (a directory written with
// backslashes keeps them).
std::string joinPath(const std::string& directory, const std::string& name);

// Joins any number of parts left to right: joinPath(a, b, c) == joinPath(joinPath(a, b), c).
template <typename... Rest>
std::string joinPath(const std::string& directory, const std::string& name, const Rest&... rest) {
    return joinPath(joinPath(directory, name), rest...);
}

}  // namespace sdkzif
