// The text of a strategy exit in the exit log lines.
#include <gtest/gtest.h>

#include "records/StrategyExitText.h"

namespace {

TEST(StrategyExitTextTest, CodeComesFirstAndTheMessageIsEscaped) {
    algo::ExternalStrategyExit exitRecord;
    exitRecord.code = 5;
    EXPECT_EQ(ryn::strategyExitText(exitRecord), "{ \"code\": 5, \"msg\": \"\" }");

    exitRecord.code = -9990;
    exitRecord.msg = "Terminated by \"ctrl+c\"!";
    EXPECT_EQ(ryn::strategyExitText(exitRecord), "{ \"code\": -9990, \"msg\": \"Terminated by \\\"ctrl+c\\\"!\" }");
}

}  // namespace
