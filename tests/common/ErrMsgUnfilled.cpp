// The message table before its fill (the fill lasts for the rest of the process).
#include "common/ErrMsg.h"

#include <gtest/gtest.h>

namespace
{

// CTest runs each case in a process of its own; with every case of the binary in one process,
// an earlier test may have filled the table, and there is no "before" left to look at.
class ErrMsgUnfilledTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (ryn::getErrMsg(0, ryn::ERR_MSG_LANG_ENGLISH) != "undef eno!msg=ENO_SUCC eno=0")
        {
            GTEST_SKIP() << "the message table is filled in this process already";
        }
    }
};

TEST_F(ErrMsgUnfilledTest, LookupsFallBackUntilTheFillAndTheFillKeepsEarlierRegistrations)
{
    EXPECT_EQ(ryn::getErrMsg(0, ryn::ERR_MSG_LANG_ENGLISH), "undef eno!msg=ENO_SUCC eno=0");
    EXPECT_EQ(ryn::getErrMsg(0, ryn::ERR_MSG_LANG_CHINESE), "undef eno!msg=ENO_SUCC eno=0");
    EXPECT_EQ(ryn::errorCodeToMsg(9999), "undef eno!msg= eno=9999");

    // A code without a message gets one in Chinese only: English is then the missing language.
    EXPECT_TRUE(ryn::addErrMsg(1, ryn::ERR_MSG_LANG_CHINESE, "失败"));
    EXPECT_EQ(ryn::getErrMsg(1, ryn::ERR_MSG_LANG_CHINESE), "失败 eno=1");
    EXPECT_EQ(ryn::getErrMsg(1, ryn::ERR_MSG_LANG_ENGLISH), "undef eno with lang!msg=ENO_FAIL eno=1");

    // The fill adds the fixed messages and removes nothing.
    ryn::initErrMsgTable();
    EXPECT_EQ(ryn::getErrMsg(0, ryn::ERR_MSG_LANG_ENGLISH), "succ eno=0");
    EXPECT_EQ(ryn::getErrMsg(1, ryn::ERR_MSG_LANG_CHINESE), "失败 eno=1");
}

} // namespace
