/*
 * Checks how a roll's writes reach it depending on its thread group. With no group, the roll
 * writes on the caller's thread. Once attached, lines queue and are written by the group's thread
 * after start, by flush, or by stop on the calling thread. RecordingRoll records each batch with
 * the id of the thread that wrote it and can be told to throw once, and waitForLines polls for the
 * background thread. The tests also cover dropping while stopped, error reporting, detaching and a
 * group destroyed before its rolls.
 */
#include "util/TC_LoggerThreadGroup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "util/TC_AutoPtr.h"
#include "util/TC_Logger_Exception.h"

namespace kolvex3test::tc_logger_thread_group {
namespace {

using sdkzif::TC_AutoPtr;
using sdkzif::TC_LoggerRoll;
using sdkzif::TC_LoggerThreadGroup;

// Records the batches it is given and the thread that wrote them.
class RecordingRoll : public TC_LoggerRoll {
public:
    // Throws before recording anything, so the failing batch never enters written_ or
    // writerThreads_.
    void roll(const LineList& lines) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failNext_) {
            failNext_ = false;
            throw sdkzif::TC_Logger_Exception("[TC_RollByTime::roll]:fopen fail: x.log");
        }
        written_.insert(written_.end(), lines.begin(), lines.end());
        writerThreads_.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> written() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return written_;
    }
    std::vector<std::thread::id> writerThreads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return writerThreads_;
    }
    void failNextBatch() {
        std::lock_guard<std::mutex> lock(mutex_);
        failNext_ = true;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> written_;
    std::vector<std::thread::id> writerThreads_;
    bool failNext_ = false;
};

// Waits (bounded) until `roll` has written `count` lines.
bool waitForLines(const RecordingRoll& roll, size_t count) {
    // Polls every 5 ms for at most 5 seconds and returns false on timeout, so the calling ASSERT
    // fails instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (roll.written().size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(TC_LoggerThreadGroup, UnattachedRollWritesOnTheLoggingThread) {
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    roll->write("now\n");
    ASSERT_EQ(roll->written(), std::vector<std::string>{"now\n"});
    EXPECT_EQ(roll->writerThreads()[0], std::this_thread::get_id());
}

TEST(TC_LoggerThreadGroup, FlushThreadWritesQueuedLinesInBatches) {
    TC_LoggerThreadGroup group;
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    group.start();
    roll->attachThreadGroup(&group);

    roll->write("a\n");
    roll->write("b\n");
    ASSERT_TRUE(waitForLines(*roll, 2));
    EXPECT_EQ(roll->written(), (std::vector<std::string>{"a\n", "b\n"}));
    // The batch was written on the group's own thread, not the test thread.
    EXPECT_NE(roll->writerThreads()[0], std::this_thread::get_id());
    group.stop();
}

TEST(TC_LoggerThreadGroup, StopFlushesOnTheCallingThreadAndIsIdempotent) {
    TC_LoggerThreadGroup group;
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    roll->attachThreadGroup(&group);  // no thread yet: lines only queue
    roll->write("pending\n");
    // Counts lines queued and not yet written.
    EXPECT_EQ(roll->pendingLineCount(), 1u);

    group.stop();
    ASSERT_EQ(roll->written(), std::vector<std::string>{"pending\n"});
    // stop wrote the queue on the thread that called it.
    EXPECT_EQ(roll->writerThreads()[0], std::this_thread::get_id());
    EXPECT_TRUE(group.isStopped());
    // A second stop writes nothing more.
    group.stop();
    EXPECT_EQ(roll->written().size(), 1u);
}

TEST(TC_LoggerThreadGroup, LinesWhileStoppedAreDroppedAndRestartWritesAgain) {
    TC_LoggerThreadGroup group;
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    group.start();
    roll->attachThreadGroup(&group);
    // A group stopped after a start drops new lines instead of queuing them, so a thousand writes
    // leave nothing pending.
    group.stop();

    for (int i = 0; i < 1000; ++i) roll->write("while stopped\n");
    EXPECT_EQ(roll->pendingLineCount(), 0u);

    group.start();
    roll->write("after restart\n");
    ASSERT_TRUE(waitForLines(*roll, 1));
    EXPECT_EQ(roll->written(), std::vector<std::string>{"after restart\n"});
    group.stop();
}

TEST(TC_LoggerThreadGroup, FailingRollIsReportedAndOthersGoOn) {
    TC_LoggerThreadGroup group;
    TC_AutoPtr<RecordingRoll> failing(new RecordingRoll());
    TC_AutoPtr<RecordingRoll> healthy(new RecordingRoll());
    failing->attachThreadGroup(&group);
    healthy->attachThreadGroup(&group);
    failing->failNextBatch();
    failing->write("lost\n");
    healthy->write("kept\n");

    testing::internal::CaptureStderr();
    // flush catches the roll's exception, prints its text to stderr with its own prefix, and still
    // writes the other attached roll.
    group.flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[TC_LoggerThreadGroup::flush] log flush error:[TC_RollByTime::roll]:fopen fail: x.log\n");
    EXPECT_TRUE(failing->written().empty());
    EXPECT_EQ(healthy->written(), std::vector<std::string>{"kept\n"});

    // The failure covered one batch only; the next flush writes normally.
    failing->write("next\n");
    group.flush();
    EXPECT_EQ(failing->written(), std::vector<std::string>{"next\n"});
    group.stop();
}

TEST(TC_LoggerThreadGroup, DetachWritesPendingLinesAndReturnsToDirectWrites) {
    TC_LoggerThreadGroup group;
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    roll->attachThreadGroup(&group);
    roll->write("queued\n");
    // Detaching writes the queued lines at once, on this thread, and later writes go straight to
    // the roll.
    roll->detachThreadGroup();
    EXPECT_EQ(roll->written(), std::vector<std::string>{"queued\n"});
    roll->write("direct\n");
    EXPECT_EQ(roll->written().size(), 2u);
    group.stop();
}

TEST(TC_LoggerThreadGroup, DestroyedGroupIsForgottenByItsRolls) {
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    {
        TC_LoggerThreadGroup group;
        group.start();
        roll->attachThreadGroup(&group);
        roll->write("final flush\n");
    }
    // The group's destructor flushed the queue and detached the roll, so the next write goes
    // direct.
    EXPECT_EQ(roll->written(), std::vector<std::string>{"final flush\n"});
    roll->write("direct\n");
    EXPECT_EQ(roll->written().size(), 2u);
    // Only the test's own pointer still counts as a reference.
    EXPECT_EQ(roll->getRef(), 1);
}

}  // namespace

}  // namespace kolvex3test::tc_logger_thread_group
