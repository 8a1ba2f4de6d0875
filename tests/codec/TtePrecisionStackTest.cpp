/*
 * Checks that the precision stack returns values last-in first-out across 80 pushes and refuses to
 * pop when empty, and that the reader's record brackets restore the enclosing precision.
 */
#include <gtest/gtest.h>

#include "codec/TtePrecisionStack.h"
#include "codec/TteReader.h"

TEST(TtePrecisionStack, PopsInReverseOrderAcrossTheInlineLevels)
{
    sdkzif::TtePrecisionStack<uint8_t> stack;
    for (int level = 0; level < 80; ++level)
        stack.push(static_cast<uint8_t>(level));
    EXPECT_EQ(stack.size(), 80u);
    for (int level = 79; level >= 0; --level)
    {
        uint8_t precision = 255;
        ASSERT_TRUE(stack.pop(precision));
        EXPECT_EQ(precision, level);
    }
    // A failed pop returns false and leaves its destination alone, so the 7 survives.
    uint8_t untouched = 7;
    EXPECT_FALSE(stack.pop(untouched));
    EXPECT_EQ(untouched, 7);
}

TEST(TtePrecisionStack, ReaderBracketsRestoreTheEnclosingPrecision)
{
    sdkzif::TteReader reader(nullptr, 0);
    reader.setPrecision(3);
    reader.beginRecord();
    // Opening a record starts it with no precision, reported as -1.
    EXPECT_EQ(reader.getPrecision(), -1);
    reader.setPrecision(5);
    uint8_t recordPrecision = 0;
    reader.endRecord(recordPrecision);
    EXPECT_EQ(recordPrecision, 5);
    EXPECT_EQ(reader.getPrecision(), 3);
    reader.popPrecision();  // unbalanced: back to no precision
    EXPECT_EQ(reader.getPrecision(), -1);
}
