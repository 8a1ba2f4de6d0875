/*
 * Tests the process-wide log reached through GlobalEnv's single instance: initLog opens a daily
 * file in a folder, the KLOG_* macros write lines into it, and stopLog closes it. Each test writes
 * into its own scratch folder, stops the log, and only then reads the files back through
 * logFilesIn and logLinesIn, so every line is on disk before it is counted. The tests rely on a
 * second initLog being ignored while a log runs, on a failed initLog leaving the log unstarted,
 * and on stopLog being callable twice, which lets TearDown stop the log after every test.
 */
#include "common/GlobalEnv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/StrategyException.h"
#include "support/ScratchDirectory.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"
#include "util/TC_LoggerThreadGroup.h"
#include "util/platform/ThreadId.h"

namespace {

using sdkzif::TC_FileUtil;

class GlobalEnvTest : public ::testing::Test {
protected:
    // Runs even when the test already stopped the log; a second stop does nothing, and a test that
    // failed before its own stop still hands a closed log to the next test.
    void TearDown() override { ryn::GlobalEnv::getInstance()->stopLog(); }

    // The folder's daily log files ("algo.strategy_<date>.log"), oldest first: one, or two when
    // the test ran over midnight and its lines went to both days' files.
    static std::vector<std::string> logFilesIn(const std::string& directory) {
        std::vector<std::string> entries;
        TC_FileUtil::listDirectory(directory, entries, false);
        std::vector<std::string> files;
        for (const std::string& entry : entries) {
            // The entries carry the folder in front, as the comparison with directory +
            // "/algo.strategy_..." shows, so only the part after the last slash is matched.
            const std::string name = entry.substr(entry.rfind('/') + 1);
            // rfind at position 0 tests for the prefix only; with the ".log" end check it keeps
            // any other file in the folder out.
            if (name.rfind("algo.strategy_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log") {
                files.push_back(entry);
            }
        }
        // The day in the name is written YYYYMMDD, so text order is day order and the oldest file
        // comes first.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Every line of the folder's daily log files, oldest file first.
    static std::vector<std::string> logLinesIn(const std::string& directory) {
        std::vector<std::string> lines;
        for (const std::string& file : logFilesIn(directory)) {
            // The whole file is read at once; getline also returns a last line that has no newline
            // after it.
            std::istringstream in(TC_FileUtil::readAll(file));
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        return lines;
    }

    // A fresh folder for every test, so files of one test never count in another.
    kolvex3test::ScratchDirectory scratch_{"globalenv"};
};

TEST_F(GlobalEnvTest, LinesGoToTheDaysFileWithTheLevelInTheHead) {
    const std::string directory = scratch_.path() + "/config/logs";
    ryn::GlobalEnv::getInstance()->initLog(false, directory);
    // Taken on the line before the KLOG call, so it holds the KLOG line's own number, which the
    // log head carries.
    const int lineNumber = __LINE__ + 1;
    KLOG_INFO("after set-up|a=" << 1);
    // Stopping first makes the logger write the line out before the file is read.
    ryn::GlobalEnv::getInstance()->stopLog();

    const std::vector<std::string> lines = logLinesIn(directory);
    ASSERT_EQ(lines.size(), 1u);
    // The head after the time: level, the scope path of the calling function with the line number,
    // and the writing thread's id, then the message.
    const std::string expectedTail =
        "|INFO|[GlobalEnv.cpp::{anonymous}::GlobalEnvTest_LinesGoToTheDaysFileWithTheLevelInTheHead_Test::"
        "TestBody::" + std::to_string(lineNumber) + " " +
        std::to_string(sdkzif::platform::currentThreadId()) + "]|after set-up|a=1";
    const std::string& line = lines[0];
    // The length is checked first so that substr(19) is never compared on a line that lacks the
    // 19-character time stamp.
    ASSERT_EQ(line.size(), 19 + expectedTail.size()) << line;  // "YYYY-MM-DD HH:MM:SS" first
    EXPECT_EQ(line.substr(19), expectedTail);
    // The file is named for the day the line was written, whatever day the test reads it on.
    const std::string day = line.substr(0, 4) + line.substr(5, 2) + line.substr(8, 2);
    EXPECT_EQ(logFilesIn(directory), std::vector<std::string>{directory + "/algo.strategy_" + day + ".log"});
}

TEST_F(GlobalEnvTest, SecondInitLogChangesNothing) {
    ryn::GlobalEnv::getInstance()->initLog(false, scratch_.path() + "/first");
    // Ignored because a log already runs: the line lands in "first" and "second" is never made.
    ryn::GlobalEnv::getInstance()->initLog(false, scratch_.path() + "/second");
    KLOG_INFO("where");
    ryn::GlobalEnv::getInstance()->stopLog();
    EXPECT_EQ(logLinesIn(scratch_.path() + "/first").size(), 1u);
    EXPECT_FALSE(TC_FileUtil::exists(scratch_.path() + "/second", TC_FileUtil::kDirectoryMask));
}

TEST_F(GlobalEnvTest, DirectoryThatCannotBeMadeRaisesAndALaterInitTriesAgain) {
    const std::string blocker = scratch_.path() + "/blocker";
    // A plain file named "blocker" makes any folder below it impossible, so making blocker/logs
    // fails with ENOTDIR.
    ASSERT_EQ(TC_FileUtil::writeAll(blocker, "x"), 0);
    const std::string badDirectory = blocker + "/logs";
    try {
        ryn::GlobalEnv::getInstance()->initLog(false, badDirectory);
        // Reached only when initLog returned without throwing.
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        // The reason is the level that failed: a file stands where a folder must be.
        const std::string expected = " mkdir failed!" + badDirectory + " :" + std::strerror(ENOTDIR);
        EXPECT_EQ(std::string(error.what()), expected);
    }
    const std::string goodDirectory = scratch_.path() + "/logs";
    // The failed call left the log unstarted, so this call opens it instead of being ignored as a
    // second initLog.
    ryn::GlobalEnv::getInstance()->initLog(false, goodDirectory);
    KLOG_INFO("second attempt");
    ryn::GlobalEnv::getInstance()->stopLog();
    EXPECT_EQ(logLinesIn(goodDirectory).size(), 1u);
}

TEST_F(GlobalEnvTest, SetLogLevelByName) {
    ryn::GlobalEnv* env = ryn::GlobalEnv::getInstance();
    // Names are matched by case: "debug" is refused with -1, and the level reads 5 afterwards,
    // while "INFO" sets 4.
    EXPECT_EQ(env->setLogLevel("debug"), -1);
    EXPECT_EQ(sdkzif::globalLogger().getLevel(), 5);
    EXPECT_EQ(env->setLogLevel("INFO"), 0);
    EXPECT_EQ(sdkzif::globalLogger().getLevel(), 4);
    EXPECT_EQ(env->setLogLevel("DEBUG"), 0);
}

// 8 threads write 2000 lines each at once; the head marker and the "|end" tail catch a line cut or
// merged with another, and the set catches duplicates.
TEST_F(GlobalEnvTest, EightThreadsLoseAndInterleaveNothing) {
    const std::string directory = scratch_.path() + "/logs";
    ryn::GlobalEnv::getInstance()->initLog(false, directory);
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) KLOG_DEBUG("thread=" << t << "|line=" << i << "|end");
        });
    }
    for (std::thread& thread : threads) thread.join();
    ryn::GlobalEnv::getInstance()->stopLog();

    const std::vector<std::string> lines = logLinesIn(directory);
    // Exactly 8 * 2000 = 16000 lines, so no line was lost or split in two.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::set<std::string> messages;
    for (const std::string& line : lines) {
        const size_t message = line.find("]|thread=");
        ASSERT_NE(message, std::string::npos) << line;
        ASSERT_EQ(line.substr(line.size() - 4), "|end") << line;
        // insert reports false for a message seen before; with the count equal and every (thread,
        // line) pair distinct, each message appears once.
        EXPECT_TRUE(messages.insert(line.substr(message)).second) << line;
    }
}

TEST_F(GlobalEnvTest, StopThenRestartWritesToTheNewDirectory) {
    ryn::GlobalEnv* env = ryn::GlobalEnv::getInstance();
    env->initLog(false, scratch_.path() + "/run1");
    KLOG_INFO("first run");
    env->stopLog();
    env->stopLog();  // a second stop does nothing

    for (int i = 0; i < 100; ++i) KLOG_INFO("while stopped");
    // Lines written while the log is stopped are dropped, not queued for the next start: 100 calls
    // leave nothing pending.
    EXPECT_EQ(sdkzif::globalLogger().getRoll()->pendingLineCount(), 0u);

    // A restart after stopLog takes the new folder, unlike a second initLog on a running log.
    env->initLog(false, scratch_.path() + "/run2");
    KLOG_INFO("second run");
    env->stopLog();

    const std::vector<std::string> first = logLinesIn(scratch_.path() + "/run1");
    const std::vector<std::string> second = logLinesIn(scratch_.path() + "/run2");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0].find("|first run"), std::string::npos);
    EXPECT_NE(second[0].find("|second run"), std::string::npos);
}

// How many of the process's descriptors are open on one of `paths`.
int32_t descriptorsOpenOn(const std::vector<std::string>& paths) {
    // Every open descriptor appears under /proc/self/fd as a link to the file it is open on.
    std::vector<std::string> descriptors;
    TC_FileUtil::listDirectory("/proc/self/fd", descriptors, false);
    int32_t count = 0;
    for (const std::string& descriptor : descriptors) {
        char target[4096];
        // readlink adds no terminating zero, so the text is built from the returned length; a
        // failed or empty read is skipped.
        const ssize_t length = ::readlink(descriptor.c_str(), target, sizeof(target) - 1);
        if (length <= 0) continue;
        const std::string opened(target, static_cast<size_t>(length));
        // Adds how many of `paths` equal this descriptor's target, 0 or 1 when the paths are
        // distinct.
        count += static_cast<int32_t>(std::count(paths.begin(), paths.end(), opened));
    }
    return count;
}

TEST_F(GlobalEnvTest, StopClosesTheLogFileAndARestartAppendsToIt) {
    ryn::GlobalEnv* env = ryn::GlobalEnv::getInstance();
    const std::string directory = scratch_.path() + "/logs";
    env->initLog(false, directory);
    KLOG_INFO("before the stop");
    // Flushing makes the line written, so the day's file exists for logFilesIn to find and the
    // count sees it open.
    sdkzif::globalLoggerThreadGroup().flush();
    EXPECT_EQ(descriptorsOpenOn(logFilesIn(directory)), 1);
    env->stopLog();
    // stopLog closes the file's one descriptor.
    EXPECT_EQ(descriptorsOpenOn(logFilesIn(directory)), 0);

    env->initLog(false, directory);
    KLOG_INFO("after the restart");
    env->stopLog();
    // Two lines across the day's file or files: the restart added its line after the first one.
    EXPECT_EQ(logLinesIn(directory).size(), 2u);
}

}  // namespace
