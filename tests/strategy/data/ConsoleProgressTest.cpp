// The console output of a preparation pass: the bar's exact texts at the start, half way, the end
// and beyond it; a stop ends the open line with "terminate" once, after which the pass draws
// nothing more on it, until the next pass's title.
#include <gtest/gtest.h>

#include <string>

#include "strategy/data/ConsoleProgress.h"

namespace kolvex3test::console_progress {
namespace {

const std::string kFull = "[" + std::string(70, '=') + "] 100 %\r\n";
const std::string kHalf = "[" + std::string(35, '=') + ">" + std::string(34, ' ') + "] 50 %\r";

class RecordedProgress : public testing::Test {
protected:
    void SetUp() override {
        _progress.setWriter([this](const std::string& text) { _written += text; });
    }

    std::string taken() {
        std::string text;
        text.swap(_written);
        return text;
    }

    ryn::ConsoleProgress _progress;
    std::string _written;
};

TEST_F(RecordedProgress, DrawsSeventyCellsAndThePercentage) {
    struct Case {
        float ratio;
        std::string text;
    };
    const Case cases[] = {
        {0.0f, "[>" + std::string(69, ' ') + "] 0 %\r"},
        {0.5f, kHalf},
        {1.0f, kFull},
        {1.5f, kFull},  // never beyond the end
    };
    _progress.begin("loading data ...");
    EXPECT_EQ(taken(), "loading data ...\n");
    for (const Case& each : cases) {
        _progress.printProgress(each.ratio);
        EXPECT_EQ(taken(), each.text) << each.ratio;
    }
}

TEST_F(RecordedProgress, APassThatRunsToItsEndEndsWithTheFullBar) {
    _progress.begin("loading kbar(KB_DAILY) ...");
    _progress.printProgress(0.5f);
    _progress.finish(true);
    _progress.terminate();  // a stop after the end writes nothing
    EXPECT_EQ(taken(), "loading kbar(KB_DAILY) ...\n" + kHalf + kFull);
    // A pass that shows no bar (a live run) ends without one.
    _progress.begin("loading data ...");
    _progress.finish(false);
    EXPECT_EQ(taken(), "loading data ...\n");
}

TEST_F(RecordedProgress, AStopEndsTheLineOnceAndNothingIsDrawnOnIt) {
    _progress.begin("loading kbar(KB_DAILY) ...");
    _progress.printProgress(0.5f);
    _progress.terminate();
    EXPECT_EQ(taken(), "loading kbar(KB_DAILY) ...\n" + kHalf + "terminate\n");
    // What the pass still does once the stop reaches it.
    _progress.printProgress(0.75f);
    _progress.terminate();
    _progress.finish(true);
    EXPECT_EQ(taken(), "");
    // The next pass has a line of its own again.
    _progress.begin("loading data ...");
    _progress.printProgress(0.5f);
    EXPECT_EQ(taken(), "loading data ...\n" + kHalf);
}

}  // namespace
}  // namespace kolvex3test::console_progress
