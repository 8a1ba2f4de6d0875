// The message table before its fill, in a binary of its own so that no other test has filled it.
#include "common/ErrMsg.h"

#include <gtest/gtest.h>

namespace
{

TEST(ErrMsgUnfilledTest, LookupsFallBackUntilTheFillAndTheFillKeepsEarlierRegistrations)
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
