// The POSIX file-system layer: lstat-based kinds, single-entry making and removal, listing.
#include "util/platform/FileSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <cerrno>
#include <fstream>

namespace {

using namespace sdkzif::platform;

// Each test works in its own fresh directory, because mkdtemp rewrites the X characters in the
// pattern in place to give the path it created.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kolvex3_fs_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::vector<std::string> names;
        listEntryNames(root_, names);
        for (const auto& name : names) {
            const std::string p = root_ + "/" + name;
            // entryKind does not follow links, so a link to a directory is removed as a plain
            // entry and its target is left alone.
            if (entryKind(p) == FileKind::Directory) removeDirectory(p); else removeEntry(p);
        }
        removeDirectory(root_);
    }
    std::string root_;
};

// entryKind describes the entry itself, while targetKind follows a link; a dangling link is a link
// as an entry but Missing as a target.
TEST_F(FileSystemTest, KindsTellLinksFromTheirTargets) {
    std::ofstream(root_ + "/file") << "x";
    ASSERT_EQ(makeDirectory(root_ + "/dir"), 0);
    ASSERT_EQ(::symlink((root_ + "/dir").c_str(), (root_ + "/link").c_str()), 0);
    ASSERT_EQ(::symlink((root_ + "/gone").c_str(), (root_ + "/dangling").c_str()), 0);

    EXPECT_EQ(entryKind(root_ + "/file"), FileKind::Regular);
    EXPECT_EQ(entryKind(root_ + "/dir"), FileKind::Directory);
    EXPECT_EQ(entryKind(root_ + "/link"), FileKind::SymbolicLink);
    EXPECT_EQ(targetKind(root_ + "/link"), FileKind::Directory);
    EXPECT_EQ(entryKind(root_ + "/dangling"), FileKind::SymbolicLink);
    EXPECT_EQ(targetKind(root_ + "/dangling"), FileKind::Missing);
    EXPECT_EQ(entryKind(root_ + "/none"), FileKind::Missing);
    // A character device is neither a regular file, a directory nor a link, so it counts as Other.
    EXPECT_EQ(entryKind("/dev/null"), FileKind::Other);
}

// Each call returns 0 on success and the errno value otherwise; making a directory does not create
// missing parents, hence ENOENT.
TEST_F(FileSystemTest, MakeAndRemoveReportErrno) {
    EXPECT_EQ(makeDirectory(root_ + "/d"), 0);
    EXPECT_EQ(makeDirectory(root_ + "/d"), EEXIST);
    EXPECT_EQ(makeDirectory(root_ + "/missing/d"), ENOENT);
    std::ofstream(root_ + "/d/f") << "x";
    EXPECT_EQ(removeDirectory(root_ + "/d"), ENOTEMPTY);
    EXPECT_EQ(removeEntry(root_ + "/d/f"), 0);
    EXPECT_EQ(removeEntry(root_ + "/d/f"), ENOENT);
    EXPECT_EQ(removeDirectory(root_ + "/d"), 0);
}

// Names are appended to what the vector already holds, and the order is unspecified, hence the
// sort; a failed listing returns false and leaves the vector unchanged.
TEST_F(FileSystemTest, ListingSkipsDotEntriesAndAppends) {
    std::ofstream(root_ + "/a") << "x";
    std::ofstream(root_ + "/b") << "x";
    std::vector<std::string> names{"old"};
    ASSERT_TRUE(listEntryNames(root_, names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "old"}));
    std::vector<std::string> untouched{"old"};
    EXPECT_FALSE(listEntryNames(root_ + "/missing", untouched));
    EXPECT_EQ(untouched, std::vector<std::string>{"old"});
}

// A link and ".." resolve as the system resolves them when it opens the path: ".." after a link
// leads to the parent of the link's target.
TEST_F(FileSystemTest, ResolvedPathFollowsLinksBeforeParentSteps) {
    ASSERT_EQ(makeDirectory(root_ + "/elsewhere"), 0);
    ASSERT_EQ(makeDirectory(root_ + "/elsewhere/inner"), 0);
    ASSERT_EQ(::symlink((root_ + "/elsewhere/inner").c_str(), (root_ + "/link").c_str()), 0);
    std::ofstream(root_ + "/file") << "x";
    std::string canonicalRoot;
    // The expected paths are built from the resolved form of the temporary directory, because that
    // directory's own path may pass through links.
    ASSERT_TRUE(resolvedPath(root_, canonicalRoot));

    std::string resolved = "untouched";
    // The link is followed before ".." is applied, so the result is the parent of inner, which is
    // elsewhere and not the temporary directory.
    EXPECT_TRUE(resolvedPath(root_ + "/link/..", resolved));
    EXPECT_EQ(resolved, canonicalRoot + "/elsewhere");
    // Doubled slashes, "." steps and a trailing slash all drop out of the result.
    EXPECT_TRUE(resolvedPath(root_ + "//elsewhere/./inner/", resolved));
    EXPECT_EQ(resolved, canonicalRoot + "/elsewhere/inner");

    resolved = "untouched";
    EXPECT_FALSE(resolvedPath(root_ + "/file/..", resolved));  // a file is no folder to leave
    EXPECT_FALSE(resolvedPath(root_ + "/missing/..", resolved));
    EXPECT_EQ(resolved, "untouched");
}

// The root is known by what it is, whatever the text that names it; a link to it is a link.
TEST_F(FileSystemTest, RootDirectoryIsKnownByIdentity) {
    ASSERT_EQ(::symlink("/", (root_ + "/to-root").c_str()), 0);
    // Every one of these texts names the root, because ".." taken at the root stays at the root.
    for (const char* root : {"/", "//", "/.", "/..", "/tmp/.."}) EXPECT_TRUE(isRootDirectory(root)) << root;
    EXPECT_TRUE(isRootDirectory(root_ + "/to-root/"));  // a trailing '/' has the system follow it
    // Without a trailing slash the path names the link itself, which is not the root directory.
    EXPECT_FALSE(isRootDirectory(root_ + "/to-root"));
    EXPECT_FALSE(isRootDirectory(root_));
    EXPECT_FALSE(isRootDirectory(root_ + "/missing"));
}

}  // namespace
