// Paths are joined with one '/'.
#include "util/platform/PathJoin.h"

#include <gtest/gtest.h>

namespace {

TEST(PathJoin, JoinsWithExactlyOneSlash) {
    // Each case pairs a directory and a name with the expected join; a trailing slash is not
    // doubled, an empty directory yields the name alone, and backslashes get no special treatment.
    struct Case {
        const char* directory;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"/cfg", "logs", "/cfg/logs"},
        {"/cfg/", "logs", "/cfg/logs"},
        {"", "app.json", "app.json"},
        {"/", "tmp", "/tmp"},
        {"log", "algo.strategy_20240102.log", "log/algo.strategy_20240102.log"},
        {"C:\\cfg\\", "logs", "C:\\cfg\\/logs"},  // a backslashed directory is taken as given
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdkzif::joinPath(c.directory, c.name), c.joined) << c.directory << " + " << c.name;
    }
}

// The form with several parts joins from the left, so an empty first part drops out and each later
// part gets exactly one slash.
TEST(PathJoin, JoinsSeveralPartsLeftToRight) {
    EXPECT_EQ(sdkzif::joinPath("/cfg", "logs", "a.log"), "/cfg/logs/a.log");
    EXPECT_EQ(sdkzif::joinPath("", "data", "BASE"), "data/BASE");
}

}  // namespace
