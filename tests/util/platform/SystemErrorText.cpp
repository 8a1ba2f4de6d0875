// System error texts: the system's own message when it has one, "ErrorCode=N" otherwise.
#include "util/platform/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using sdkzif::platform::systemErrorText;

TEST(SystemErrorText, UnknownCodesGiveTheErrorCodeForm) {
    // Codes without a system message give "ErrorCode=" followed by the decimal code, minus sign
    // included.
    EXPECT_EQ(systemErrorText(-1), "ErrorCode=-1");
    EXPECT_EQ(systemErrorText(-2), "ErrorCode=-2");
    EXPECT_EQ(systemErrorText(123456), "ErrorCode=123456");
}

TEST(SystemErrorText, KnownCodesGiveTheSystemText) {
    // For well-known codes only the absence of the fallback form is checked, because the wording
    // of the system message varies between C libraries and locales.
    for (int code : {EPERM, ENOENT, EEXIST, EACCES}) {
        const std::string text = systemErrorText(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find("ErrorCode="), std::string::npos) << code;
    }
}

TEST(SystemErrorText, LastErrorIsTheThreadsErrno) {
    // lastSystemErrorCode reads the calling thread's errno as it stands.
    errno = ENOTDIR;
    EXPECT_EQ(sdkzif::platform::lastSystemErrorCode(), ENOTDIR);
}

}  // namespace
