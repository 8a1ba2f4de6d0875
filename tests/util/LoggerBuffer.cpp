/*
 * Tests a stream buffer that collects text written through std::ostream and hands it to a
 * TC_LoggerRoll when flushed or destroyed. A recording roll takes the real roll's place, so each
 * test can check which pieces arrive, how the buffer's capacity grows and what happens with no
 * roll at all.
 */
#include "util/LoggerBuffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using sdkzif::LoggerBuffer;
using sdkzif::TC_AutoPtr;
using sdkzif::TC_LoggerRoll;

// Keeps every piece handed over, in order, so the tests can compare them with what was written.
class RecordingRoll : public TC_LoggerRoll {
public:
    void roll(const LineList& lines) override { received.insert(received.end(), lines.begin(), lines.end()); }
    std::vector<std::string> received;
};

TEST(LoggerBuffer, HandsEachFlushedTextToTheRollWhole) {
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    // Starting at 8 bytes makes the 3000-byte line force growth: 8 doubled nine times is 4096, the
    // first size that holds it.
    LoggerBuffer buffer(TC_AutoPtr<TC_LoggerRoll>(roll), 8);
    std::ostream out(&buffer);

    out << "first line|a=1\n" << std::flush;
    out.flush();  // nothing pending: nothing handed over
    const std::string longLine(3000, 'x');
    out << longLine << std::flush;

    ASSERT_EQ(roll->received.size(), 2u);
    EXPECT_EQ(roll->received[0], "first line|a=1\n");
    EXPECT_EQ(roll->received[1], longLine);
    EXPECT_EQ(buffer.capacity(), 4096);  // grown by doubling from 8
}

TEST(LoggerBuffer, LineLongerThanTenMebibytesArrivesInPieces) {
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    LoggerBuffer buffer(TC_AutoPtr<TC_LoggerRoll>(roll), 1024);
    std::ostream out(&buffer);
    const int64_t max = LoggerBuffer::MAX_BUFFER_SIZE;
    // Twice the maximum plus five bytes: the capacity stops growing at MAX_BUFFER_SIZE, so the
    // line arrives as two full pieces and a five-byte tail ending in the newline.
    std::string line(static_cast<size_t>(2 * max + 5), 'y');
    line.back() = '\n';

    out << line << std::flush;

    ASSERT_EQ(roll->received.size(), 3u);
    EXPECT_EQ(roll->received[0].size(), static_cast<size_t>(max));
    EXPECT_EQ(roll->received[1].size(), static_cast<size_t>(max));
    EXPECT_EQ(roll->received[2].size(), 5u);
    EXPECT_EQ(roll->received[0] + roll->received[1] + roll->received[2], line);
    EXPECT_EQ(buffer.capacity(), max);
}

TEST(LoggerBuffer, WithoutRollDiscardsEverything) {
    // With an empty roll handle the stream must stay good while the text goes nowhere, and
    // capacity 0 shows no storage was taken.
    LoggerBuffer buffer(TC_AutoPtr<TC_LoggerRoll>(), 1024);
    std::ostream out(&buffer);
    out << "ignored" << 42 << std::flush;
    EXPECT_TRUE(out.good());
    EXPECT_EQ(buffer.capacity(), 0);
}

TEST(LoggerBuffer, DestructionHandsOverTextStillBuffered) {
    TC_AutoPtr<RecordingRoll> roll(new RecordingRoll());
    {
        LoggerBuffer buffer(TC_AutoPtr<TC_LoggerRoll>(roll), 1024);
        std::ostream out(&buffer);
        // There is no flush, so only the buffer's destructor at the end of the block can hand this
        // text over.
        out << "unflushed";
    }
    ASSERT_EQ(roll->received.size(), 1u);
    EXPECT_EQ(roll->received[0], "unflushed");
}

}  // namespace
