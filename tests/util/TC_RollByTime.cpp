/*
 * Checks TC_RollByTime through SteppedClockRoll, whose clock the test moves, writing into a
 * scratch directory made for each test. init takes a base path, a date format, whether to append
 * ".log", and a separator; the defaults give "_" and ".log". Each batch goes to the file named by
 * base path, separator and formatted current date, which is created along with its directories on
 * first use. Without init, lines go to standard output.
 */
#include "util/TC_RollByTime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "support/ChinaTimeZone.h"
#include "support/ScratchDirectory.h"
#include "util/TC_DefaultWriteT.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger_Exception.h"

namespace {

using sdkzif::TC_AutoPtr;
using sdkzif::TC_FileUtil;
using Lines = sdkzif::TC_LoggerRoll::LineList;

// 2019-05-15 23:59:59 in UTC+8 (the tests run with TZ=CST-8).
constexpr int64_t kLastSecondOf20190515 = 1557935999;

// A roll whose clock the test sets.
class SteppedClockRoll : public sdkzif::TC_RollByTime<sdkzif::TC_DefaultWriteT> {
public:
    // Starts 100 seconds before midnight, so the first batches fall on the earlier day.
    std::atomic<int64_t> now{kLastSecondOf20190515 - 100};

protected:
    // Every read of the clock by the roll returns now.
    int64_t currentSeconds() const override { return now.load(); }
};

class TC_RollByTimeTest : public ::testing::Test {
protected:
    TC_RollByTimeTest() : roll_(new SteppedClockRoll()) {}

    std::string logPath(const std::string& fileName) const { return scratch_.path() + "/logs/" + fileName; }

    kolvex3test::ScratchDirectory scratch_{"rollbytime"};
    TC_AutoPtr<SteppedClockRoll> roll_;
};

TEST_F(TC_RollByTimeTest, DayRollsWhenTheDateChanges) {
    roll_->init(scratch_.path() + "/logs/algo.strategy", "%Y%m%d", true, "_");

    roll_->roll(Lines{"before midnight\n", "second\n"});
    // One second after midnight the formatted date changes, so the next batch opens a new file and
    // the first file keeps only its two lines.
    roll_->now = kLastSecondOf20190515 + 1;
    roll_->roll(Lines{"after midnight\n"});

    EXPECT_EQ(TC_FileUtil::readAll(logPath("algo.strategy_20190515.log")), "before midnight\nsecond\n");
    EXPECT_EQ(TC_FileUtil::readAll(logPath("algo.strategy_20190516.log")), "after midnight\n");
}

TEST_F(TC_RollByTimeTest, CreatesMissingDirectoriesAndAppends) {
    const std::string path = scratch_.path() + "/a/b/c/app";
    roll_->init(path, "%Y%m%d", false, "-");
    roll_->roll(Lines{"one\n"});
    roll_->roll(Lines{"two\n"});
    EXPECT_EQ(TC_FileUtil::readAll(scratch_.path() + "/a/b/c/app-20190515"), "one\ntwo\n");
}

TEST_F(TC_RollByTimeTest, ReopensAfterTenSecondsSoADeletedFileComesBack) {
    roll_->init(scratch_.path() + "/logs/algo.strategy", "%Y%m%d");
    const std::string file = logPath("algo.strategy_20190515.log");
    roll_->roll(Lines{"a\n"});
    ASSERT_EQ(::unlink(file.c_str()), 0);

    roll_->now += 10;  // not more than 10 s: the handle of the deleted file is still used
    roll_->roll(Lines{"lost\n"});
    EXPECT_FALSE(TC_FileUtil::exists(file, TC_FileUtil::kRegularFileMask));

    // Now 21 s have passed since the open, more than ten, so the roll reopens by name and
    // recreates the deleted file.
    roll_->now += 11;
    roll_->roll(Lines{"b\n"});
    EXPECT_EQ(TC_FileUtil::readAll(file), "b\n");

    roll_->now -= 100;  // a clock that goes back also reopens
    ASSERT_EQ(::unlink(file.c_str()), 0);
    roll_->roll(Lines{"c\n"});
    EXPECT_EQ(TC_FileUtil::readAll(file), "c\n");
}

TEST_F(TC_RollByTimeTest, NewPathTakesEffectAtOnce) {
    roll_->init(scratch_.path() + "/first/algo.strategy", "%Y%m%d");
    roll_->roll(Lines{"1\n"});
    // A second init switches the file for the very next batch, and the first file keeps its line.
    roll_->init(scratch_.path() + "/second/algo.strategy", "%Y%m%d");
    roll_->roll(Lines{"2\n"});
    EXPECT_EQ(TC_FileUtil::readAll(scratch_.path() + "/first/algo.strategy_20190515.log"), "1\n");
    EXPECT_EQ(TC_FileUtil::readAll(scratch_.path() + "/second/algo.strategy_20190515.log"), "2\n");
}

TEST_F(TC_RollByTimeTest, NothingPendingOpensNoFile) {
    roll_->init(scratch_.path() + "/logs/algo.strategy", "%Y%m%d");
    roll_->flush();
    // flush with nothing pending opens no file, so even the logs directory is never made.
    EXPECT_FALSE(TC_FileUtil::exists(scratch_.path() + "/logs", TC_FileUtil::kDirectoryMask));
}

TEST_F(TC_RollByTimeTest, OpenFailureRaisesAndTheNextBatchTriesAgain) {
    // A regular file where the directory should be: the directory cannot be made.
    const std::string blocker = scratch_.path() + "/blocker";
    ASSERT_EQ(TC_FileUtil::writeAll(blocker, "x"), 0);
    roll_->init(blocker + "/algo.strategy", "%Y%m%d");
    const std::string fileName = blocker + "/algo.strategy_20190515.log";
    try {
        // The directory cannot be made because a path component is a regular file, so the error
        // code is ENOTDIR and the message gives the file name followed by " :" and the system
        // text.
        roll_->roll(Lines{"dropped\n"});
        FAIL() << "no exception";
    } catch (const sdkzif::TC_Logger_Exception& error) {
        const std::string expectedStart = "[TC_RollByTime::roll]:fopen fail: " + fileName + " :";
        EXPECT_EQ(std::string(error.what()).substr(0, expectedStart.size()), expectedStart);
        EXPECT_EQ(error.getErrCode(), ENOTDIR);
    }
    ASSERT_EQ(::unlink(blocker.c_str()), 0);
    // The dropped batch is not retried; this batch creates the directory and file, which hold only
    // its line.
    roll_->roll(Lines{"kept\n"});
    EXPECT_EQ(TC_FileUtil::readAll(fileName), "kept\n");
}

TEST_F(TC_RollByTimeTest, WithoutPathWritesToStandardOutput) {
    testing::internal::CaptureStdout();
    roll_->roll(Lines{"to stdout|1\n", "to stdout|2\n"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout|1\nto stdout|2\n");
}

}  // namespace
