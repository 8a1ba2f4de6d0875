// The levels of a path as the system walks it: taken as written, never simplified by text.
#include "util/PathLevels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Levels = std::vector<std::string>;

TEST(PathLevels, EachStepEndsALevelAsWritten) {
    const struct {
        const char* path;
        Levels levels;
    } cases[] = {
        {"/a//b/../c/", {"/a", "/a//b", "/a//b/..", "/a//b/../c"}},
        {"link/../data/bar", {"link", "link/..", "link/../data", "link/../data/bar"}},
        {"./x", {".", "./x"}},
        {"x", {"x"}},
        {"/x", {"/x"}},
        {"logs/", {"logs"}},
        {"/", {}},  // the root is no level
        {"//", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sdkzif::pathLevels(c.path), c.levels) << "'" << c.path << "'";
}

TEST(PathLevels, DotStepsAreToldFromNames) {
    for (const char* level : {".", "..", "a/.", "link/..", "/.."}) {
        EXPECT_TRUE(sdkzif::endsInDotStep(level)) << level;
    }
    for (const char* level : {"a", "a/b", "..a", "a/...", "/.hidden", "a/..b"}) {
        EXPECT_FALSE(sdkzif::endsInDotStep(level)) << level;
    }
}

}  // namespace
