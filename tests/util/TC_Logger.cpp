/*
 * Checks the logging macros and level filter in two ways: through the global logger, whose lines
 * go to standard output, and through private loggers whose CapturingRoll keeps each line in
 * memory. A line starts with a date-and-time head ending in a bar. An optional level name follows,
 * then the call site in brackets (file, function, line and thread id), then the message. Tests
 * that change the global level set it back to DEBUG at the end, because the standard-output test
 * asserts DEBUG and a level left behind would filter later lines.
 */
#include "util/TC_Logger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/platform/ThreadId.h"

namespace {

using sdkzif::LogStream;

// A roll that keeps what it is given, for loggers made by the tests.
template <typename WriteT>
class CapturingRoll : public sdkzif::TC_LoggerRoll {
public:
    using RollWrapperI = sdkzif::RollWrapperBase<CapturingRoll<WriteT>>;

    // Appends a whole batch under the lock, so batches from concurrent writers stay contiguous and
    // lines() always sees a consistent vector.
    void roll(const LineList& lines) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.insert(lines_.end(), lines.begin(), lines.end());
    }
    // Returns a copy, so callers can inspect the lines without holding the lock.
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

using CapturingLogger = sdkzif::TC_Logger<sdkzif::TC_DefaultWriteT, CapturingRoll>;

// True when `text` starts with a head before the log set-up: "YYYY-MM-DD HH:MM:SS|".
bool startsWithHead(const std::string& text) {
    // Each 'd' accepts any digit and every other character must match exactly. A text shorter than
    // the shape fails at once, and one with a letter in a digit place or a different separator
    // fails on that character.
    const std::string shape = "dddd-dd-dd dd:dd:dd|";
    if (text.size() < shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}
// Length of the shape above: ten date characters, a space, eight time characters and the bar.
constexpr size_t kHeadSize = 20;

}  // namespace

// Named functions, so the lines carry known function names.
namespace logprobe {

int infoLineNumber = 0;

void writeInfoLine() {
    // Records the number of the next line, where the macro expands, so the test can build the
    // exact call site; these two lines must stay adjacent.
    infoLineNumber = __LINE__ + 1;
    KLOG_INFO("order placed|symbol=" << "600000.CS" << "|qty=" << 100);
}

struct Engine {
    // A member function's site text carries the class name before the function name, which the
    // second test looks for.
    void onStrategyExit(int code) { KLOG_ERROR("exit|code=" << code); }
};

}  // namespace logprobe

namespace {

std::string expectedSiteText(const std::string& function, int line) {
    // Builds the bracketed site part in the form "[TC_Logger.cpp::<function>::<line> <thread
    // id>]|", followed directly by the message.
    return "[TC_Logger.cpp::" + function + "::" + std::to_string(line) + " " +
           std::to_string(sdkzif::platform::currentThreadId()) + "]|";
}

TEST(TC_Logger, GlobalLoggerWritesTheExactLineToStandardOutputBeforeSetUp) {
    ASSERT_EQ(sdkzif::globalLogger().getLevel(), sdkzif::LOG_LEVEL_DEBUG);
    testing::internal::CaptureStdout();
    logprobe::writeInfoLine();
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string tail = expectedSiteText("logprobe::writeInfoLine", logprobe::infoLineNumber) +
                             "order placed|symbol=600000.CS|qty=100\n";
    ASSERT_GT(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // Head plus site plus message must be the whole output, so before set-up no level name or
    // other text is printed.
    EXPECT_EQ(out.size(), kHeadSize + tail.size()) << out;
    EXPECT_TRUE(startsWithHead(out)) << out;
}

TEST(TC_Logger, MemberFunctionLineAndLevelFilterOfTheMacros) {
    sdkzif::TC_DefaultLogger& logger = sdkzif::globalLogger();
    int evaluated = 0;
    const auto countEvaluation = [&] { return ++evaluated; };

    ASSERT_EQ(logger.setLogLevel("INFO"), 0);
    testing::internal::CaptureStdout();
    KLOG_DEBUG("filtered|" << countEvaluation());
    KLOG_INFO("passes|" << countEvaluation());
    logprobe::Engine().onStrategyExit(3);
    ASSERT_EQ(logger.setLogLevel("NONE"), 0);
    KLOG_ERROR("filtered|" << countEvaluation());
    logger.any() << "any line\n";
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(logger.setLogLevel("DEBUG"), 0);

    // At INFO the DEBUG line is filtered, and at NONE the ERROR line is filtered, both before
    // their arguments are built, so only the INFO line's call is counted.
    EXPECT_EQ(evaluated, 1);  // a filtered line's message is not even evaluated
    EXPECT_EQ(out.find("filtered"), std::string::npos);
    EXPECT_NE(out.find("]|passes|1\n"), std::string::npos);
    EXPECT_NE(out.find("[TC_Logger.cpp::logprobe::Engine::onStrategyExit::"), std::string::npos);
    EXPECT_NE(out.find("]|exit|code=3\n"), std::string::npos);
    // any() still writes when the level is NONE.
    EXPECT_NE(out.find("|any line\n"), std::string::npos);
}

TEST(TC_Logger, WarnLinesPassAtWarnLevelAndAreFilteredBelowIt) {
    sdkzif::TC_DefaultLogger& logger = sdkzif::globalLogger();
    ASSERT_EQ(logger.setLogLevel("WARN"), 0);
    testing::internal::CaptureStdout();
    KLOG_INFO("filtered info");
    KLOG_WARN("queue dropped|count=" << 3);
    ASSERT_EQ(logger.setLogLevel("ERROR"), 0);
    KLOG_WARN("filtered warn");
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(logger.setLogLevel("DEBUG"), 0);

    EXPECT_EQ(out.find("filtered"), std::string::npos) << out;
    EXPECT_NE(out.find("]|queue dropped|count=3\n"), std::string::npos) << out;
}

TEST(TC_Logger, SetLogLevelAcceptsOnlyTheExactNames) {
    CapturingLogger logger;
    // Cases run in order, and each expected level depends on the ones before it. A rejected name
    // returns -1 and leaves the level at the last accepted one, DEBUG (5). Names must match
    // exactly, so lower case, a trailing space, the empty string, and the level names ANY and
    // NONE_LOG are all rejected.
    const struct {
        const char* name;
        int result;
        int32_t level;
    } cases[] = {
        {"ERROR", 0, 2}, {"WARN", 0, 3},  {"INFO", 0, 4},     {"ZIF", 0, 6},      {"NONE", 0, 1},
        {"DEBUG", 0, 5}, {"info", -1, 5}, {"ANY", -1, 5},     {"NONE_LOG", -1, 5}, {"", -1, 5},
        {"DEBUG ", -1, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logger.setLogLevel(c.name), c.result) << c.name;
        EXPECT_EQ(logger.getLevel(), c.level) << c.name;
    }
}

TEST(TC_Logger, HeadCarriesTheLevelNameOnceTheFlagIsSet) {
    CapturingLogger logger;
    // ZIF is the highest level in the table, so every level from 0 to 6 passes the filter below.
    ASSERT_EQ(logger.setLogLevel("ZIF"), 0);
    logger.info() << "plain\n";
    // Only lines written after this flag carry the level name and a bar between the head and the
    // message.
    logger.modFlag(CapturingLogger::HAS_LEVEL);
    const char* const names[] = {"ANY", "NONE_LOG", "ERROR", "WARN", "INFO", "DEBUG", "ZIF"};
    for (int32_t level = 0; level <= 6; ++level) logger.log(level) << "x|y\n";

    const std::vector<std::string> lines = logger.getRoll()->lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(startsWithHead(lines[0])) << lines[0];
    EXPECT_EQ(lines[0].substr(kHeadSize), "plain\n");
    for (int32_t level = 0; level <= 6; ++level) {
        const std::string& line = lines[1 + level];
        EXPECT_TRUE(startsWithHead(line)) << line;
        EXPECT_EQ(line.substr(kHeadSize), std::string(names[level]) + "|x|y\n");
    }
}

TEST(TC_Logger, FilteredLineHasNoTarget) {
    CapturingLogger logger;
    ASSERT_EQ(logger.setLogLevel("INFO"), 0);
    // Below the INFO level, debug() yields a stream with no target, which still accepts output.
    LogStream filtered = logger.debug();
    EXPECT_FALSE(filtered.isWritten());
    filtered << "never";
    EXPECT_TRUE(logger.info().isWritten());
}

TEST(TC_Logger, LinesFromManyThreadsNeverInterleave) {
    CapturingLogger logger;
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i) logger.debug() << "thread=" << t << "|line=" << i << "|end\n";
        });
    }
    for (std::thread& thread : threads) thread.join();

    const std::vector<std::string> lines = logger.getRoll()->lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Per thread, the line number expected next.
    std::vector<int> nextLine(kThreads, 0);
    for (const std::string& line : lines) {
        ASSERT_TRUE(startsWithHead(line)) << line;
        int thread = -1;
        int number = -1;
        char end[8] = {};
        // %3s reads the word after the last bar and stops at the newline. The next check ties that
        // word to the line's last four characters, so a line cut short or joined to another fails.
        ASSERT_EQ(std::sscanf(line.c_str() + kHeadSize, "thread=%d|line=%d|%3s", &thread, &number, end), 3) << line;
        ASSERT_EQ(std::string(end) + "\n", line.substr(line.size() - 4)) << line;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        EXPECT_EQ(number, nextLine[thread]++);  // each thread's lines whole and in its order
    }
}

}  // namespace
