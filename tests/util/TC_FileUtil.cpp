// File utilities in a private temporary directory.
#include "util/TC_FileUtil.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/platform/FileSystem.h"
#include "util/platform/PathJoin.h"

namespace {

using sdkzif::TC_FileUtil;
using sdkzif::joinPath;
using sdkzif::platform::FileKind;
namespace platform = sdkzif::platform;

class TC_FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kolvex3_fileutil_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { TC_FileUtil::removePath(root_, true); }

    std::string path(const std::string& relative) const { return joinPath(root_, relative); }
    void write(const std::string& relative, const std::string& data = "x") {
        ASSERT_EQ(TC_FileUtil::writeAll(path(relative), data), 0) << relative;
    }
    bool present(const std::string& relative) const {
        return TC_FileUtil::exists(path(relative),
                                   TC_FileUtil::kDirectoryMask | TC_FileUtil::kRegularFileMask);
    }

    std::string root_;
};

TEST(TC_FileUtilPaths, GetDirectory) {
    EXPECT_EQ(TC_FileUtil::getDirectory("/data/app.json"), "/data/");
    EXPECT_EQ(TC_FileUtil::getDirectory("app.json"), "./");
    EXPECT_EQ(TC_FileUtil::getDirectory(""), "./");
    EXPECT_EQ(TC_FileUtil::getDirectory("/app.json"), "/");
}

TEST(TC_FileUtilPaths, SimplifyPath) {
    struct Case {
        const char* path;
        const char* simplified;
    };
    const Case cases[] = {
        {"./a/b/../c", "a/c"},
        {"/x//y/./z/", "/x/y/z"},
        {"/a/../../b", "/b"},  // never climbs above the root
        {"/a/../b", "/b"},     // keeps the root
        {"../../x", "../../x"},  // keeps leading parent steps
        {"a/../../x", "../x"},
        {"", ""},
        {"a/b/..", "a"},
        {"/", "/"},
        {"//", "/"},
        {"/.", "/"},
        {"/..", "/"},
        {".", "."},
        {"./", "."},
        {"a/..", "."},
        {"logs/", "logs"},
        {"a\\b", "a\\b"},  // a backslash is an ordinary character here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TC_FileUtil::simplifyPath(c.path), c.simplified) << "'" << c.path << "'";
    }
}

TEST(TC_FileUtilPaths, IsAbsolutePath) {
    EXPECT_TRUE(TC_FileUtil::isAbsolutePath("/etc"));
    EXPECT_FALSE(TC_FileUtil::isAbsolutePath("etc"));
    EXPECT_FALSE(TC_FileUtil::isAbsolutePath(""));
}

TEST_F(TC_FileUtilTest, ReadAllAndWriteAll) {
    const std::string data("a\0b\0c", 5);
    write("bytes.bin", data);
    EXPECT_EQ(TC_FileUtil::readAll(path("bytes.bin")), data);
    EXPECT_EQ(TC_FileUtil::getFileSize(path("bytes.bin")), 5);
    write("empty", "");
    EXPECT_EQ(TC_FileUtil::readAll(path("empty")), "");
    EXPECT_EQ(TC_FileUtil::getFileSize(path("empty")), 0);
    EXPECT_EQ(TC_FileUtil::readAll(path("missing")), "");
    EXPECT_EQ(TC_FileUtil::getFileSize(path("missing")), -1);
    EXPECT_EQ(TC_FileUtil::getFileSize(root_), -1);  // a directory has no file size
    write("bytes.bin", "shorter");
    EXPECT_EQ(TC_FileUtil::readAll(path("bytes.bin")), "shorter");
}

TEST_F(TC_FileUtilTest, WriteIntoMissingDirectoryFailsAndCreatesNothing) {
    EXPECT_NE(TC_FileUtil::writeAll(path("nodir/file"), "x"), 0);
    EXPECT_FALSE(present("nodir"));
}

// A write cut short by a full device, large or small, is a failure.
TEST_F(TC_FileUtilTest, WriteToAFullDeviceFails) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
    EXPECT_NE(TC_FileUtil::writeAll("/dev/full", "x"), 0);
    EXPECT_NE(TC_FileUtil::writeAll("/dev/full", std::string(1 << 20, 'x')), 0);
}

// The file-size limit cuts the write short after its first bytes. The limit is the process's,
// so the write runs in a child process.
TEST_F(TC_FileUtilTest, WriteBeyondTheFileSizeLimitFails) {
    const std::string file = path("limited");
    const auto writeUnderLimit = [&file] {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 4096;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing
        return TC_FileUtil::writeAll(file, std::string(1 << 20, 'x')) == EFBIG ? 0 : 1;
    };
    EXPECT_EXIT(std::_Exit(writeUnderLimit()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(TC_FileUtil::getFileSize(file), 4096);
}

TEST_F(TC_FileUtilTest, ExistsByKind) {
    write("file");
    EXPECT_TRUE(TC_FileUtil::exists(path("file"), TC_FileUtil::kRegularFileMask));
    EXPECT_FALSE(TC_FileUtil::exists(path("file"), TC_FileUtil::kDirectoryMask));
    EXPECT_TRUE(TC_FileUtil::exists(root_, TC_FileUtil::kDirectoryMask));
    EXPECT_FALSE(TC_FileUtil::exists(root_, TC_FileUtil::kRegularFileMask));
    EXPECT_FALSE(TC_FileUtil::exists(path("missing"), TC_FileUtil::kDirectoryMask));
}

TEST_F(TC_FileUtilTest, MakeDirAndMakeDirs) {
    EXPECT_TRUE(TC_FileUtil::makeDir(path("one")));
    EXPECT_TRUE(TC_FileUtil::makeDir(path("one")));  // already there
    write("plain");
    EXPECT_FALSE(TC_FileUtil::makeDir(path("plain")));

    EXPECT_TRUE(TC_FileUtil::makeDirs(path("logs/2024/01")));
    EXPECT_TRUE(TC_FileUtil::exists(path("logs/2024/01"), TC_FileUtil::kDirectoryMask));
    EXPECT_TRUE(TC_FileUtil::makeDirs(path("logs//2024/./01/")));

    // A regular file in the way ends the call before the last level.
    EXPECT_FALSE(TC_FileUtil::makeDirs(path("plain/sub/leaf")));
    EXPECT_FALSE(present("plain/sub"));
}

TEST_F(TC_FileUtilTest, MakeDirsErrorCodeTellsWhyALevelCannotBeMade) {
    write("plain");
    EXPECT_EQ(TC_FileUtil::makeDirsErrorCode(path("plain/sub/leaf")), ENOTDIR);
    EXPECT_EQ(TC_FileUtil::makeDirsErrorCode(path("plain")), ENOTDIR);
    EXPECT_EQ(TC_FileUtil::makeDirsErrorCode(path("made/" + std::string(300, 'x'))), ENAMETOOLONG);
    EXPECT_TRUE(present("made"));  // the levels before the failing one stay
    EXPECT_EQ(TC_FileUtil::makeDirsErrorCode(path("made/2024")), 0);
    EXPECT_EQ(TC_FileUtil::makeDirsErrorCode(path("made/2024")), 0);  // already there
}

// A ".." step is taken as the system takes it when a file under the folder is opened later:
// after a file it fails, after a link it leads to the parent of the link's target.
TEST_F(TC_FileUtilTest, MakeDirsResolvesParentStepsAsTheSystemDoes) {
    write("plain");
    EXPECT_EQ(TC_FileUtil::makeDirsErrorCode(path("plain/../data2")), ENOTDIR);
    EXPECT_FALSE(present("data2"));

    ASSERT_TRUE(TC_FileUtil::makeDirs(path("elsewhere/inner")));
    ASSERT_EQ(::symlink(path("elsewhere/inner").c_str(), path("link").c_str()), 0);
    EXPECT_EQ(TC_FileUtil::makeDirsErrorCode(path("link/../data")), 0);
    EXPECT_TRUE(present("elsewhere/data"));
    EXPECT_FALSE(present("data"));

    // A missing level before ".." is made, as opening a file below it needs it.
    EXPECT_EQ(TC_FileUtil::makeDirsErrorCode(path("fresh/../data3")), 0);
    EXPECT_TRUE(present("fresh"));
    EXPECT_TRUE(present("data3"));
}

TEST_F(TC_FileUtilTest, ListDirectoryRecursiveListsADirectoryBeforeItsEntries) {
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("d/e")));
    write("d/e/f");
    write("g");
    std::vector<std::string> listed{"kept"};
    TC_FileUtil::listDirectory(root_ + "/", listed, true);
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0], "kept");  // the vector is appended to, never cleared
    auto position = [&listed](const std::string& p) {
        return std::find(listed.begin(), listed.end(), p) - listed.begin();
    };
    EXPECT_LT(position(path("d")), position(path("d/e")));
    EXPECT_LT(position(path("d/e")), position(path("d/e/f")));
    EXPECT_LT(position(path("g")), 5);

    std::vector<std::string> flat;
    TC_FileUtil::listDirectory(root_, flat, false);
    EXPECT_EQ(flat.size(), 2u);

    std::vector<std::string> none;
    TC_FileUtil::listDirectory(path("missing"), none, true);
    EXPECT_TRUE(none.empty());
}

TEST_F(TC_FileUtilTest, RemovePathRemovesNestedTrees) {
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("tree/a/b")));
    write("tree/a/b/leaf");
    write("tree/top");
    EXPECT_EQ(TC_FileUtil::removePath(path("tree"), false), -1);  // not empty
    EXPECT_TRUE(present("tree/top"));
    EXPECT_EQ(TC_FileUtil::removePath(path("tree"), true), 0);
    EXPECT_FALSE(present("tree"));
    EXPECT_EQ(TC_FileUtil::removePath(path("tree"), true), -1);  // already gone
    write("single");
    EXPECT_EQ(TC_FileUtil::removePath(path("single"), false), 0);
    EXPECT_FALSE(present("single"));
}

// The bar cache made through "link/../data/bar" lies beside the link's target, where the system
// opens it; the folder that the path's text form names ("data/bar" beside the link) is another
// one and stays. After a file, ".." fails as the system fails, and that failure is reported.
TEST_F(TC_FileUtilTest, RemovePathResolvesParentStepsAsTheSystemDoes) {
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("elsewhere/inner")));
    ASSERT_EQ(::symlink(path("elsewhere/inner").c_str(), path("link").c_str()), 0);
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("link/../data/bar")));
    write("link/../data/bar/20190102.db");
    ASSERT_TRUE(present("elsewhere/data/bar/20190102.db"));
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("data/bar")));
    write("data/bar/unrelated.db");

    EXPECT_EQ(TC_FileUtil::removePath(path("link/../data/bar"), true), 0);
    EXPECT_FALSE(present("elsewhere/data/bar"));
    EXPECT_TRUE(present("elsewhere/data"));
    EXPECT_TRUE(present("data/bar/unrelated.db"));
    EXPECT_EQ(platform::entryKind(path("link")), FileKind::SymbolicLink);

    write("plain");
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("x")));
    write("y");
    EXPECT_EQ(TC_FileUtil::removePath(path("plain/../x"), true), -1);
    EXPECT_EQ(TC_FileUtil::removePath(path("plain/../y"), false), -1);
    EXPECT_TRUE(present("x"));
    EXPECT_TRUE(present("y"));
}

// A last step "." or ".." names the folder the system resolves it to; after a link, ".." is the
// parent of the link's target.
TEST_F(TC_FileUtilTest, RemovePathTakesALastDotStepAsTheFolderItNames) {
    const struct {
        const char* made;
        const char* removed;
        const char* gone;
    } cases[] = {
        {"a/sub", "a/sub/..", "a"},
        {"b/sub", "b/.", "b"},
        {"elsewhere/inner", "link/..", "elsewhere"},
    };
    ASSERT_EQ(::symlink(path("elsewhere/inner").c_str(), path("link").c_str()), 0);
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("kept")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        ASSERT_TRUE(TC_FileUtil::makeDirs(path(c.made)));
        write(std::string(c.made) + "/file");
        EXPECT_EQ(TC_FileUtil::removePath(path(c.removed), true), 0);
        EXPECT_FALSE(present(c.gone));
        EXPECT_TRUE(present("kept"));
    }
    EXPECT_EQ(TC_FileUtil::removePath(path("missing/.."), true), -1);
}

TEST_F(TC_FileUtilTest, SymbolicLinksAreNeverFollowed) {
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("outside")));
    write("outside/precious");
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("victim")));
    ASSERT_EQ(::symlink(path("outside").c_str(), path("victim/link").c_str()), 0);

    std::vector<std::string> listed;
    TC_FileUtil::listDirectory(path("victim"), listed, true);
    EXPECT_EQ(listed, std::vector<std::string>{path("victim/link")});

    EXPECT_EQ(TC_FileUtil::removePath(path("victim"), true), 0);
    EXPECT_FALSE(present("victim"));
    EXPECT_TRUE(present("outside/precious"));

    // A link given directly is removed as a link, with a trailing '/' too.
    for (const char* direct : {"direct", "direct/"}) {
        SCOPED_TRACE(direct);
        ASSERT_EQ(::symlink(path("outside").c_str(), path("direct").c_str()), 0);
        EXPECT_EQ(TC_FileUtil::removePath(path(direct), true), 0);
        EXPECT_EQ(platform::entryKind(path("direct")), FileKind::Missing);
        EXPECT_TRUE(present("outside/precious"));
    }
}

// The root is removed neither recursively nor plainly, however the path names it (relative
// forms from the root included). The calls run in a child process jailed (chroot) in the
// temporary directory, so a missing guard could only empty that.
TEST_F(TC_FileUtilTest, TheRootIsNeverRemoved) {
    if (::geteuid() != 0) GTEST_SKIP() << "the jail needs root";
    write("survivor");
    ASSERT_TRUE(TC_FileUtil::makeDirs(path("sub")));
    EXPECT_EXIT(
        {
            if (::chroot(root_.c_str()) != 0 || ::chdir("/") != 0) std::_Exit(2);
            bool refused = TC_FileUtil::removePath("//", false) == -1;
            for (const char* root : {"/", "/tmp/../..", "/.", "/sub/..", ".", "./", "sub/.."}) {
                refused = TC_FileUtil::removePath(root, true) == -1 && refused;
            }
            std::_Exit(refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(present("survivor"));
    EXPECT_TRUE(present("sub"));
}

}  // namespace
