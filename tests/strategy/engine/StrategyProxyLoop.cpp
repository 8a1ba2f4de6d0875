// The engine's dispatch loop, exit requests and termination, driven through a C++ strategy.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "strategy/config/StaticConfigManager.h"
#include "support/RecordingStrategy.h"
#include "support/ScopedLogLevel.h"
#include "util/TC_Logger.h"

namespace kolvex3test {
namespace {

using namespace std::chrono_literals;
using ryn::StrategyProxy;

// Event ids for the tests: quotes are the events the strategy records, and the account event is
// one the dispatch loop has no handler for in these tests.
constexpr int32_t QUOTE_EVENT_ID = 1504;
constexpr int32_t ACCOUNT_EVENT_ID = 1505;
// Long enough that only a loop that never ends exceeds it.
constexpr auto LOOP_END_LIMIT = 60s;

// Each test gets a new RecordingStrategy whose queued exit event goes to processExit, so an
// exitStrategy(code, false) request can end waitForShutdown. Recorded events, calls and terminate
// counts therefore never carry over between tests.
class StrategyProxyLoopTest : public ::testing::Test {
protected:
    // Log lines go to standard output until the log set-up; the tests compare that output. First,
    // so that it goes last: the logger gets its level back after the engines are gone.
    const ScopedLogLevel quietLog{"NONE"};

    void SetUp() override {
        ryn::initEventNamesAndErrorMessages();
        ryn::StaticConfigManager::getInstance()->setInstanceId("LOOPTESTBI");
        engine = std::make_shared<RecordingStrategy>();
        // Without this registration the exit event would be dropped like any event without a
        // handler, and waitForShutdown would wait forever.
        engine->regHandler(StrategyProxy::EXIT_EVENT_ID, &StrategyProxy::processExit);
    }

    // timeExch holds a running number, not a time, so the order of delivery can be checked index
    // by index.
    static ryn::EventPtr quoteAt(int64_t sequence) {
        ryn::EventPtr event = ryn::createEvent(QUOTE_EVENT_ID);
        event->getObject<algo::Quote>().timeExch = sequence;
        return event;
    }

    // Runs the loop on a thread of its own and gives its result, or fails when it does not end.
    int32_t loopResultOf(std::future<int32_t>& loop) {
        // The bounded wait turns a loop that never ends into a failure with a message.
        EXPECT_EQ(loop.wait_for(LOOP_END_LIMIT), std::future_status::ready) << "the loop did not end";
        return loop.get();
    }

    std::shared_ptr<RecordingStrategy> engine;
};

// 5000 quotes are queued from a producer thread while this thread runs the loop. Each one must
// arrive once and in order before the exit.
TEST_F(StrategyProxyLoopTest, DeliversEventsOfAnotherThreadInOrderUntilTheExitEvent) {
    constexpr int64_t count = 5000;
    engine->recordEventsOf(QUOTE_EVENT_ID);
    std::thread producer([this] {
        for (int64_t sequence = 0; sequence < count; ++sequence) engine->onNetEvent(quoteAt(sequence));
        // The exit is queued after the last quote, so every quote is dispatched before
        // onStrategyExit runs.
        engine->exitStrategy(0, false);
    });
    // With exit code 0 the loop prints nothing; a non-zero code adds the "Strategy exit exception"
    // line checked below.
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->waitForShutdown(), 0);
    producer.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const auto events = engine->recordedEvents();
    ASSERT_EQ(events.size(), static_cast<size_t>(count));
    for (int64_t sequence = 0; sequence < count; ++sequence) {
        ASSERT_EQ(events[sequence]->getObject<algo::Quote>().timeExch, sequence);
    }
    // onStrategyExit comes before onTerminate, and each is called once.
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onStrategyExit 0", "onTerminate"}));
    EXPECT_TRUE(engine->isTerminated());
}

TEST_F(StrategyProxyLoopTest, DropsEventsWithoutHandlerAndGoesOn) {
    engine->recordEventsOf(QUOTE_EVENT_ID);
    // No handler is registered for this id, so the loop drops the event without an error and goes
    // on to the quote behind it.
    engine->onNetEvent(ryn::createEvent(ACCOUNT_EVENT_ID));
    engine->onNetEvent(quoteAt(7));
    engine->exitStrategy(0, false);
    EXPECT_EQ(engine->waitForShutdown(), 0);
    ASSERT_EQ(engine->recordedEvents().size(), 1u);
    EXPECT_EQ(engine->recordedEvents()[0]->getEventId(), QUOTE_EVENT_ID);
}

TEST_F(StrategyProxyLoopTest, RegisteringAnIdAgainReplacesItsHandler) {
    // The quote id is bound to processExit here, and then bound again by recordEventsOf. A single
    // recorded quote shows that the later binding is the one in force.
    engine->regHandler(QUOTE_EVENT_ID, &StrategyProxy::processExit);
    engine->recordEventsOf(QUOTE_EVENT_ID);
    engine->onNetEvent(quoteAt(1));
    engine->exitStrategy(0, false);
    EXPECT_EQ(engine->waitForShutdown(), 0);
    EXPECT_EQ(engine->recordedEvents().size(), 1u);
}

TEST_F(StrategyProxyLoopTest, TerminateFromAnotherThreadEndsAWaitingLoop) {
    // The loop runs on its own thread, and terminate is called from this one.
    auto loop = std::async(std::launch::async, [this] { return engine->waitForShutdown(); });
    // Whether the terminate comes before or during the wait, the loop must end.
    std::this_thread::sleep_for(20ms);
    engine->terminate(0);
    EXPECT_EQ(loopResultOf(loop), 0);
    // onTerminate ran once, through the terminate call.
    EXPECT_EQ(engine->terminateCount(), 1);
}

TEST_F(StrategyProxyLoopTest, ATerminatedEngineLoopEndsAtOnce) {
    engine->terminate(0);
    // This quote is queued after termination and is never delivered; the loop returns without
    // dispatching it.
    engine->onNetEvent(quoteAt(1));
    auto loop = std::async(std::launch::async, [this] { return engine->waitForShutdown(); });
    EXPECT_EQ(loopResultOf(loop), 0);
    EXPECT_TRUE(engine->recordedEvents().empty());
}

TEST_F(StrategyProxyLoopTest, AStandardExceptionOfAHandlerIsShownAndEndsTheRunAsFailed) {
    engine->recordEventsOf(QUOTE_EVENT_ID);
    // Every delivered quote throws a std::runtime_error. The loop prints it and ends the run with
    // exit code 1 and the exception text as the message. waitForShutdown still returns 0.
    engine->setOnEvent([](const ryn::EventPtr&) { throw std::runtime_error("handler broke"); });
    engine->onNetEvent(quoteAt(1));
    engine->onNetEvent(quoteAt(2));
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->waitForShutdown(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "exception:handler broke\n"
              "Strategy exit exception !!!code=1[handler broke]\n");
    // The quote queued behind the failing one never reaches the strategy.
    EXPECT_EQ(engine->recordedEvents().size(), 1u);
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onStrategyExit 1", "onTerminate"}));
    ASSERT_EQ(engine->exits().size(), 1u);
    EXPECT_EQ(engine->exits()[0].msg, "handler broke");
    EXPECT_EQ(engine->terminateCount(), 1);
}

TEST_F(StrategyProxyLoopTest, AnErrorExitOfAnotherThreadGoesAheadOfTheQueuedEvents) {
    engine->recordEventsOf(QUOTE_EVENT_ID);
    engine->onNetEvent(quoteAt(1));
    // The error exit is requested from another thread and is handled before the quote that was
    // already queued, which is never recorded.
    std::thread([this] { engine->exitWithError(207, "bars not saved"); }).join();
    engine->exitStrategy(0, false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->waitForShutdown(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Strategy exit exception !!!code=207[bars not saved]\n");
    EXPECT_TRUE(engine->recordedEvents().empty());
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onStrategyExit 207", "onTerminate"}));
    EXPECT_EQ(engine->exits()[0].msg, "bars not saved");
}

// A strategy whose exit callback fails.
class FailingExitStrategy : public RecordingStrategy {
public:
    // Records the call like its base and then throws, so the loop must cope with a failure inside
    // its own exit path.
    void onStrategyExit(const algo::ExternalStrategyExit& exitInfo) override {
        RecordingStrategy::onStrategyExit(exitInfo);
        throw std::runtime_error("exit callback broke");
    }
};

TEST_F(StrategyProxyLoopTest, AFailingExitCallbackStillEndsTheRunAndIsToldOnce) {
    auto failing = std::make_shared<FailingExitStrategy>();
    // This is a separate engine, so it needs its own exit binding.
    failing->regHandler(StrategyProxy::EXIT_EVENT_ID, &StrategyProxy::processExit);
    failing->recordEventsOf(QUOTE_EVENT_ID);
    failing->setOnEvent([](const ryn::EventPtr&) { throw std::runtime_error("handler broke"); });
    failing->onNetEvent(quoteAt(1));
    testing::internal::CaptureStdout();
    auto loop = std::async(std::launch::async, [&] { return failing->waitForShutdown(); });
    EXPECT_EQ(loopResultOf(loop), 0);
    // Both exceptions are printed. The exit line that the failed handler would add is missing, yet
    // the strategy is told once and the run still ends.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "exception:handler broke\nexception:exit callback broke\n");
    EXPECT_EQ(failing->calls(), (std::vector<std::string>{"onStrategyExit 1", "onTerminate"}));
}

TEST_F(StrategyProxyLoopTest, ANullEventEndsTheRunWithTheNullHandleError) {
    engine->onNetEvent(ryn::EventPtr());
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->waitForShutdown(), 0);
    // rfind at position 0 is a prefix test. Only the start of the message is fixed.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("exception:autoptr null handle error![", 0), 0u);
    EXPECT_TRUE(engine->isTerminated());
}

TEST_F(StrategyProxyLoopTest, AnExceptionOfAnotherKindLeavesTheLoopAndLeavesTheEngineRunning) {
    engine->recordEventsOf(QUOTE_EVENT_ID);
    // A thrown value not derived from std::exception is not caught by the loop. It leaves
    // waitForShutdown, and the engine stays unterminated.
    engine->setOnEvent([](const ryn::EventPtr&) { throw 42; });
    engine->onNetEvent(quoteAt(1));
    EXPECT_THROW(engine->waitForShutdown(), int);
    EXPECT_FALSE(engine->isTerminated());
}

TEST_F(StrategyProxyLoopTest, ANonZeroExitCodeIsShownAfterTheStrategyWasTold) {
    // The engine supplies the message for this code. The line is printed after onStrategyExit has
    // received it.
    engine->exitStrategy(9990, false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->waitForShutdown(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Strategy exit exception !!!code=9990[Terminated by ctrl+c! eno=9990]\n");
    ASSERT_EQ(engine->exits().size(), 1u);
    EXPECT_EQ(engine->exits()[0].msg, "Terminated by ctrl+c! eno=9990");
}

TEST_F(StrategyProxyLoopTest, TwoQueuedExitsTellTheStrategyOnce) {
    engine->exitStrategy(0, false);
    // The second queued exit finds the run already ended and tells the strategy nothing.
    engine->exitStrategy(-1, false);
    EXPECT_EQ(engine->waitForShutdown(), 0);
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onStrategyExit 0", "onTerminate"}));
}

TEST_F(StrategyProxyLoopTest, AnImmediateExitTerminatesWithoutTheExitHandler) {
    // With the immediate flag, exitStrategy terminates at once on the calling thread and skips
    // processExit. A later waitForShutdown returns at once.
    engine->exitStrategy(0, true);
    EXPECT_TRUE(engine->isTerminated());
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"onTerminate"}));
    EXPECT_EQ(engine->waitForShutdown(), 0);
}

TEST_F(StrategyProxyLoopTest, TerminateTwiceDoesTheWorkOnce) {
    engine->terminate(0);
    // The second call does nothing more, so terminateCount stays at 1.
    engine->terminate(0);
    EXPECT_EQ(engine->terminateCount(), 1);
    // A non-zero code does not tell the strategy.
    auto other = std::make_shared<RecordingStrategy>();
    // With a non-zero code, terminate does not call onTerminate, so the count stays at 0.
    other->terminate(5);
    EXPECT_EQ(other->terminateCount(), 0);
}

TEST_F(StrategyProxyLoopTest, ConcurrentTerminatesDoTheWorkOnce) {
    std::vector<std::thread> threads;
    // Four threads race to terminate, and only one of them runs onTerminate.
    for (int32_t index = 0; index < 4; ++index) threads.emplace_back([this] { engine->terminate(0); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(engine->terminateCount(), 1);
}

}  // namespace
}  // namespace kolvex3test
