// The event timer: periodic and one-shot firing (with a time tolerance), the order of due
// deadlines, prompt stops, failing handlers, and the duplicate rule.
#include "event/EventTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "util/TC_TimeUtil.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int32_t kLocalTimer = 1515;

// Records every firing (event and steady time) and can make chosen events' handlers throw.
class RecordingTimer : public ryn::EventTimer {
public:
    ~RecordingTimer() override { stop(); }

    void onTimerEvent(const ryn::EventPtr& event) override {
        std::lock_guard<std::mutex> lock(mutex_);
        fired_.push_back({event, Clock::now()});
        changed_.notify_all();
        if (event == throwing_) throw std::runtime_error("handler failed");
    }

    void throwFrom(const ryn::EventPtr& event) { throwing_ = event; }

    // Waits until at least count firings happened (or the time-out passed); returns the count.
    size_t waitForFirings(size_t count, milliseconds timeout = milliseconds(3000)) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return fired_.size() >= count; });
        return fired_.size();
    }

    struct Firing {
        ryn::EventPtr event;
        Clock::time_point at;
    };
    std::vector<Firing> firings() {
        std::lock_guard<std::mutex> lock(mutex_);
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Firing> fired_;
    ryn::EventPtr throwing_;
};

ryn::EventPtr timerEvent() { return ryn::createEvent(kLocalTimer); }

uint64_t nowPlus(int64_t ms) { return static_cast<uint64_t>(sdkzif::TC_TimeUtil::nowMs() + ms); }

int64_t elapsedMs(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<milliseconds>(to - from).count();
}

class EventTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ryn::initEventNamesAndErrorMessages(); }
};

TEST_F(EventTimerTest, PeriodicTimerFiresEveryPeriodAfterEachFiring) {
    RecordingTimer timer;
    ryn::EventPtr event = timerEvent();
    const Clock::time_point added = Clock::now();
    timer.addPeriodicTimer(event, 60);
    timer.start();
    // The timer goes on firing until it is stopped: a waiter woken late finds more than four.
    ASSERT_GE(timer.waitForFirings(4), 4u);
    timer.stop();
    const auto firings = timer.firings();
    EXPECT_GE(elapsedMs(added, firings[0].at), 55);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(firings[i].event, event);
        const int64_t gap = elapsedMs(firings[i - 1].at, firings[i].at);
        EXPECT_GE(gap, 55) << i;
        EXPECT_LE(gap, 400) << i;
    }
}

TEST_F(EventTimerTest, OneShotTimersFireOnceInDeadlineOrder) {
    RecordingTimer timer;
    ryn::EventPtr later = timerEvent(), earlier = timerEvent(), past = timerEvent();
    timer.addTimerAt(later, nowPlus(50));
    timer.addTimerAt(earlier, nowPlus(30));
    timer.addTimerAt(past, nowPlus(-1000));
    timer.start();
    ASSERT_EQ(timer.waitForFirings(3), 3u);
    EXPECT_EQ(timer.waitForFirings(4, milliseconds(200)), 3u);
    const auto firings = timer.firings();
    EXPECT_EQ(firings[0].event, past);
    EXPECT_EQ(firings[1].event, earlier);
    EXPECT_EQ(firings[2].event, later);
}

TEST_F(EventTimerTest, EventsSharingADeadlineFireInOnePass) {
    RecordingTimer timer;
    ryn::EventPtr first = timerEvent(), second = timerEvent();
    const uint64_t deadline = nowPlus(30);
    timer.addTimerAt(first, deadline);
    timer.addTimerAt(second, deadline);  // same id, another object: an independent timer
    timer.start();
    ASSERT_EQ(timer.waitForFirings(2), 2u);
    const auto firings = timer.firings();
    EXPECT_NE(firings[0].event, firings[1].event);
}

TEST_F(EventTimerTest, AnEarlierTimerWakesTheWaitingThread) {
    RecordingTimer timer;
    timer.addTimerAt(timerEvent(), nowPlus(60000));
    timer.start();
    std::this_thread::sleep_for(milliseconds(50));  // the thread now waits for the far deadline
    const Clock::time_point added = Clock::now();
    timer.addTimerAt(timerEvent(), nowPlus(20));
    ASSERT_EQ(timer.waitForFirings(1), 1u);
    // Without the wake-up the thread would sleep out the far deadline (60 s).
    EXPECT_LT(elapsedMs(added, timer.firings()[0].at), 30000);
}

TEST_F(EventTimerTest, StopReturnsPromptlyWhileALongTimerIsPending) {
    RecordingTimer timer;
    timer.addPeriodicTimer(timerEvent(), 60000);
    timer.start();
    std::this_thread::sleep_for(milliseconds(20));
    const Clock::time_point stopping = Clock::now();
    timer.stop();
    // A stop that failed to wake the thread would wait out the pending period (60 s).
    EXPECT_LT(elapsedMs(stopping, Clock::now()), 30000);
    EXPECT_TRUE(timer.firings().empty());
}

TEST_F(EventTimerTest, StopWithoutStartAndStartAgainAfterStop) {
    RecordingTimer timer;
    timer.stop();
    timer.start();
    timer.stop();
    timer.addTimerAt(timerEvent(), nowPlus(10));
    timer.start();
    EXPECT_EQ(timer.waitForFirings(1), 1u);
}

TEST_F(EventTimerTest, AThrowingHandlerSparesTheRestOfThePassAndItsPeriod) {
    RecordingTimer timer;
    ryn::EventPtr failing = timerEvent(), healthy = timerEvent();
    timer.throwFrom(failing);
    ::testing::internal::CaptureStdout();
    timer.addPeriodicTimer(failing, 40);
    timer.addPeriodicTimer(healthy, 40);
    timer.start();
    ASSERT_GE(timer.waitForFirings(6), 6u);
    timer.stop();
    const std::string output = ::testing::internal::GetCapturedStdout();
    int failingFirings = 0, healthyFirings = 0;
    for (const auto& firing : timer.firings()) {
        failingFirings += firing.event == failing;
        healthyFirings += firing.event == healthy;
    }
    EXPECT_GE(failingFirings, 2);
    EXPECT_GE(healthyFirings, 2);
    EXPECT_NE(output.find("|exception:handler failed\n"), std::string::npos) << output;
}

TEST_F(EventTimerTest, SchedulingTheSameEventTwiceThrows) {
    RecordingTimer timer;
    ryn::EventPtr event = timerEvent();
    timer.addTimerAt(event, nowPlus(20));
    try {
        timer.addPeriodicTimer(event, 1000);
        FAIL() << "no exception";
    } catch (const ryn::TimerDuplicateException& error) {
        EXPECT_STREQ(error.what(), "event:EN_EXTERNAL_OUT_LOCAL_TIMER duplicate.");
        EXPECT_EQ(error.getEvent(), event);
    }
    EXPECT_THROW(timer.checkDuplicate(event), ryn::TimerDuplicateException);
    EXPECT_NO_THROW(timer.checkDuplicate(timerEvent()));

    // Once a one-shot timer has fired, its event may be scheduled again.
    timer.start();
    ASSERT_EQ(timer.waitForFirings(1), 1u);
    // The firing's pass unregisters it just after the handler returns.
    const Clock::time_point fired = Clock::now();
    bool registered = true;
    while (registered && elapsedMs(fired, Clock::now()) < 2000) {
        try {
            timer.checkDuplicate(event);
            registered = false;
        } catch (const ryn::TimerDuplicateException&) {
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    EXPECT_NO_THROW(timer.addTimerAt(event, nowPlus(10)));
    EXPECT_EQ(timer.waitForFirings(2), 2u);
}

}  // namespace
