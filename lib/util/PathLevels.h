#pragma once
// The levels of a path as the system walks it when it opens the path: the text up to the end of
// each step, taken as written. Making a folder with its parents and removing an entry both go by
// these levels, so that they reach the entry the system reaches, never one found by simplifying
// ".." by text (after a link, ".." leads to the parent of the link's target).
#include <string>
#include <vector>

namespace sdkzif {

// The path up to the end of each of its steps, in order: "/a//b/../c/" gives "/a", "/a//b",
// "/a//b/.." and "/a//b/../c". The root is no level and an empty step (between two '/', or after
// a trailing '/') is none either, so a path of separators only, or the empty path, has no level.
std::vector<std::string> pathLevels(const std::string& path);

// True when the step that ends `level` is "." or "..": a name of a directory that the system
// reaches from the level before, never an entry of its own that could be made or removed.
bool endsInDotStep(const std::string& level);

}  // namespace sdkzif
