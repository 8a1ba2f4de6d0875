#include "util/platform/ConsoleColour.h"

#include <gtest/gtest.h>

namespace kolvex3test {
namespace {

using namespace sdkzif::platform;

TEST(ConsoleColour, RedAndNormalAreTheAnsiCodes) {
    EXPECT_EQ(consoleAttributeCode(CONSOLE_ATTRIBUTE_RED), "\033[31m");
    EXPECT_EQ(consoleAttributeCode(CONSOLE_ATTRIBUTE_NORMAL), "\033[0m");
}

TEST(ConsoleColour, RedirectedOutputGetsNoCodes) {
    // Under the test runner standard output is captured, not a terminal.
    testing::internal::CaptureStdout();
    setConsoleTextAttribute(CONSOLE_ATTRIBUTE_RED);
    setConsoleTextAttribute(CONSOLE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace kolvex3test
