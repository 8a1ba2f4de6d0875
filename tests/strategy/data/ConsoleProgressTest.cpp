// The console progress bar of the data preparation: exact texts at the start, half way, the end
// and beyond it.
#include <gtest/gtest.h>

#include <string>

#include "strategy/data/ConsoleProgress.h"

namespace kolvex3test {
namespace {

std::string drawn(float ratio) {
    testing::internal::CaptureStdout();
    ryn::printProgress(ratio);
    return testing::internal::GetCapturedStdout();
}

TEST(ConsoleProgress, DrawsSeventyCellsAndThePercentage) {
    const std::string full = "[" + std::string(70, '=') + "] 100 %\r\n";
    struct Case {
        float ratio;
        std::string text;
    };
    const Case cases[] = {
        {0.0f, "[>" + std::string(69, ' ') + "] 0 %\r"},
        {0.5f, "[" + std::string(35, '=') + ">" + std::string(34, ' ') + "] 50 %\r"},
        {1.0f, full},
        {1.5f, full},  // never beyond the end
    };
    for (const Case& each : cases) EXPECT_EQ(drawn(each.ratio), each.text) << each.ratio;
}

}  // namespace
}  // namespace kolvex3test
