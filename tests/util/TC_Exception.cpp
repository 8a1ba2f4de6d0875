// Message forms and types of the framework's exceptions.
#include "util/TC_Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <type_traits>

#include "common/StrategyException.h"
#include "util/TC_AutoPtrNull_Exception.h"
#include "util/TC_Json_Exception.h"
#include "util/TC_Logger_Exception.h"
#include "util/TC_Socket_Exception.h"

namespace {

using sdkzif::TC_Exception;

TEST(TC_Exception, MessageAloneHasCodeZero) {
    // With no code given, what() is the message alone and the code defaults to 0.
    TC_Exception e("x");
    EXPECT_STREQ(e.what(), "x");
    EXPECT_EQ(e.getErrCode(), 0);
}

TEST(TC_Exception, CodeWithoutSystemTextAppendsErrorCodeForm) {
    // -1 has no system text, so " :ErrorCode=-1" is appended. getSystemErrorText gives the same
    // ErrorCode form for 99999.
    TC_Exception e("x", -1);
    EXPECT_STREQ(e.what(), "x :ErrorCode=-1");
    EXPECT_EQ(e.getErrCode(), -1);
    EXPECT_EQ(TC_Exception::getSystemErrorText(99999), "ErrorCode=99999");
}

TEST(TC_Exception, SystemCodeAppendsTheSystemText) {
    // ENOENT is a system code, so its text follows " :" instead of the ErrorCode form. The test
    // checks only that the text is non-empty and not in that form, not its exact wording.
    TC_Exception e("open failed", ENOENT);
    const std::string text = TC_Exception::getSystemErrorText(ENOENT);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("ErrorCode=", 0), std::string::npos);
    EXPECT_EQ(std::string(e.what()), "open failed :" + text);
    EXPECT_EQ(e.getErrCode(), ENOENT);
}

TEST(TC_Exception, LastSystemCodeIsErrno) {
    // errno is set first so that getSystemCode's result is known.
    errno = EACCES;
    EXPECT_EQ(TC_Exception::getSystemCode(), EACCES);
}

TEST(TC_Exception, CopyKeepsMessageCodeAndType) {
    try {
        try {
            // Rethrowing from a base-class handler keeps the object's derived type, so the outer
            // StrategyException handler catches it. The copy there must keep both message and
            // code.
            throw ryn::StrategyException("bad config", -2);
        } catch (const TC_Exception& e) {
            throw;
        }
    } catch (const ryn::StrategyException& e) {
        ryn::StrategyException copy(e);
        EXPECT_STREQ(copy.what(), e.what());
        EXPECT_EQ(copy.getErrCode(), -2);
        EXPECT_STREQ(copy.what(), "bad config :ErrorCode=-2");
    }
}

TEST(TC_Exception, DerivativesAreDistinctTypes) {
    // Each exception type is checked at compile time to derive from TC_Exception.
    static_assert(std::is_base_of<TC_Exception, sdkzif::TC_AutoPtrNull_Exception>::value);
    static_assert(std::is_base_of<TC_Exception, sdkzif::TC_Json_Exception>::value);
    static_assert(std::is_base_of<TC_Exception, sdkzif::TC_Logger_Exception>::value);
    static_assert(std::is_base_of<TC_Exception, sdkzif::TC_Socket_Exception>::value);
    static_assert(std::is_base_of<TC_Exception, ryn::StrategyException>::value);
    EXPECT_THROW(
        {
            try {
                // The handler for a sibling type must not catch this, so it passes through to
                // EXPECT_THROW.
                throw sdkzif::TC_Json_Exception("j");
            } catch (const sdkzif::TC_Logger_Exception&) {
                FAIL() << "caught as the wrong type";
            }
        },
        sdkzif::TC_Json_Exception);
}

}  // namespace
