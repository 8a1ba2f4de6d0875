/*
 * A typed suite in which each test gets a fresh Driver and a poller built from the driver's
 * factory, registers sockets the driver opened, makes the peer act, and checks what wait reports.
 * Tests read events only through waitOnce, which copies one wait's batch out of the poller with
 * get(i); waitForEvents repeats short waits until a batch arrives, and expectQuiet checks that one
 * short wait brings nothing. Together the tests require output to be reported once per add or mod,
 * input once per arrival, errors even when not asked for, and bad control calls to return -1.
 */
#pragma once
// The readiness poller's contract (see util/net/TC_PollerBackend.h) as one typed test suite,
// run against every poller handle: native epoll and the completion-port emulation.
//
// A Driver type supplies the poller and sockets whose other end it controls:
//   sdkzif::TC_Poller::BackendFactory factory();
//   int32_t openConnected();       // connected, writable, no input pending
//   void peerSends(int32_t fd);     // input arrives
//   void drainInput(int32_t fd);    // all pending input is read
//   void peerResets(int32_t fd);    // the connection is reset by the peer
//   int32_t openRefusedConnect();   // a connect in progress that the peer refuses
//
// Instantiate with INSTANTIATE_TYPED_TEST_SUITE_P(Name, PollerContract, Driver).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "util/net/TC_Poller.h"
#include "util/net/TC_PollerWakeUp.h"

namespace kolvex3_test {

template <typename Driver>
class PollerContract : public ::testing::Test {
protected:
    // The mask for every add and mod that asks for both directions.
    static constexpr uint32_t IN_OUT = sdkzif::POLLER_IN | sdkzif::POLLER_OUT;
    // Long enough for loopback traffic to be seen; failures of "nothing reported" show at once.
    static constexpr int32_t QUIET_MS = 100;

    // driver_ is declared before poller_, so it is already built when the initializer asks it for
    // the factory; swapping the two member declarations would call factory() on an unconstructed
    // driver.
    PollerContract() : poller_(driver_.factory()) { poller_.create(1024); }

    std::vector<sdkzif::TC_PollerEvent> waitOnce(int32_t timeoutMs) {
        // A negative count fails the expectation but still yields an empty vector, because the
        // loop below does not run.
        const int32_t count = poller_.wait(timeoutMs);
        EXPECT_GE(count, 0);
        EXPECT_LE(count, sdkzif::TC_Poller::CAPACITY);
        std::vector<sdkzif::TC_PollerEvent> events;
        for (int32_t i = 0; i < count; ++i) events.push_back(poller_.get(i));
        return events;
    }

    // The first non-empty batch within two seconds.
    std::vector<sdkzif::TC_PollerEvent> waitForEvents() {
        // Up to about twenty waits of QUIET_MS each; returning the empty vector after the deadline
        // lets the caller's size assertion fail instead of the test hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::vector<sdkzif::TC_PollerEvent> events;
        while (events.empty() && std::chrono::steady_clock::now() < deadline) {
            events = waitOnce(QUIET_MS);
        }
        return events;
    }

    // One wait of QUIET_MS, so an event that should not come fails the test within 100 ms.
    void expectQuiet() { EXPECT_TRUE(waitOnce(QUIET_MS).empty()); }

    // Registers for input and output and takes the output event that the add reports.
    void addAndSettle(int32_t fd, uint64_t word) {
        // Asks for input too, yet only the output event must come, because the socket from
        // openConnected has no input pending.
        ASSERT_EQ(poller_.add(fd, word, IN_OUT), 0);
        const auto events = waitForEvents();
        ASSERT_EQ(events.size(), 1u);
        ASSERT_TRUE(sdkzif::TC_Poller::isWritable(events[0]));
    }

    Driver driver_;
    sdkzif::TC_Poller poller_;
};

TYPED_TEST_SUITE_P(PollerContract);

TYPED_TEST_P(PollerContract, AddReportsOutputOnceWithTheUserWord) {
    const int32_t fd = this->driver_.openConnected();
    // The word is 0x0000000500000007: getDataHalf gives 5 for the high half and 7 for the low
    // half, as checked below.
    const uint64_t word = (uint64_t{5} << 32) | 7;
    ASSERT_EQ(this->poller_.add(fd, word, this->IN_OUT), 0);
    const auto events = this->waitForEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(sdkzif::TC_Poller::isWritable(events[0]));
    EXPECT_FALSE(sdkzif::TC_Poller::isError(events[0]));
    EXPECT_EQ(events[0].data, word);
    EXPECT_EQ(sdkzif::TC_Poller::getDataHalf(events[0], true), 5u);
    EXPECT_EQ(sdkzif::TC_Poller::getDataHalf(events[0], false), 7u);
    // Two empty waits: the output readiness from the add is not reported again while nothing
    // changes.
    this->expectQuiet();
    this->expectQuiet();
}

TYPED_TEST_P(PollerContract, ModifyReArmsOutputOnceWithTheLatestWord) {
    const int32_t fd = this->driver_.openConnected();
    this->addAndSettle(fd, 1);

    // A mod of a still-writable socket reports output once more, carrying the new word 2 rather
    // than 1.
    ASSERT_EQ(this->poller_.mod(fd, 2, this->IN_OUT), 0);
    auto events = this->waitForEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(sdkzif::TC_Poller::isWritable(events[0]));
    EXPECT_EQ(events[0].data, 2u);
    this->expectQuiet();

    // Two modifies before a wait: one event, carrying the word of the second.
    ASSERT_EQ(this->poller_.mod(fd, 3, this->IN_OUT), 0);
    ASSERT_EQ(this->poller_.mod(fd, 4, this->IN_OUT), 0);
    events = this->waitForEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, 4u);
    this->expectQuiet();
}

TYPED_TEST_P(PollerContract, ErrorAndHangUpAreReportedUnasked) {
    const int32_t fd = this->driver_.openConnected();
    // Registered for input only; the reset below must still come back as an error with word 11.
    ASSERT_EQ(this->poller_.add(fd, 11, sdkzif::POLLER_IN), 0);
    // Nothing may be reported before the reset, since output was not asked for and no input has
    // arrived.
    this->expectQuiet();
    this->driver_.peerResets(fd);
    const auto events = this->waitForEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(sdkzif::TC_Poller::isError(events[0]));
    EXPECT_EQ(events[0].data, 11u);
}

TYPED_TEST_P(PollerContract, RefusedConnectReportsAnError) {
    const int32_t fd = this->driver_.openRefusedConnect();
    // The error must come from the refused connect itself, with the word of the add.
    ASSERT_EQ(this->poller_.add(fd, 12, this->IN_OUT), 0);
    const auto events = this->waitForEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(sdkzif::TC_Poller::isError(events[0]));
    EXPECT_EQ(events[0].data, 12u);
}

TYPED_TEST_P(PollerContract, InputIsReportedOnEveryArrival) {
    const int32_t fd = this->driver_.openConnected();
    this->addAndSettle(fd, 21);
    for (int round = 0; round < 2; ++round) {
        this->driver_.peerSends(fd);  // the earlier input is still unread in the second round
        const auto events = this->waitForEvents();
        ASSERT_EQ(events.size(), 1u) << "round " << round;
        EXPECT_TRUE(sdkzif::TC_Poller::isReadable(events[0]));
        EXPECT_EQ(events[0].data, 21u);
    }
    // Once all input is read, no further event may come.
    this->driver_.drainInput(fd);
    this->expectQuiet();
}

TYPED_TEST_P(PollerContract, WaitWithoutEventsTimesOutWithZero) {
    // A zero timeout returns at once with no events.
    EXPECT_EQ(this->poller_.wait(0), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(this->poller_.wait(50), 0);
    // A wide bound, so only a wait that ignores its 50 ms timeout fails.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TYPED_TEST_P(PollerContract, ManySocketsAreAllReportedWithinTheCapacity) {
    // Words 1000 to 1099; each socket must report its output exactly once, gathered over as many
    // waits as needed, with the set catching any word reported twice.
    constexpr uint64_t SOCKETS = 100;
    for (uint64_t i = 0; i < SOCKETS; ++i) {
        ASSERT_EQ(this->poller_.add(this->driver_.openConnected(), 1000 + i, this->IN_OUT), 0);
    }
    std::set<uint64_t> reported;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (reported.size() < SOCKETS && std::chrono::steady_clock::now() < deadline) {
        for (const auto& event : this->waitOnce(this->QUIET_MS)) {
            EXPECT_TRUE(reported.insert(event.data).second) << "reported twice: " << event.data;
        }
    }
    EXPECT_EQ(reported.size(), SOCKETS);
    this->expectQuiet();
}

TYPED_TEST_P(PollerContract, ControlFailuresReturnMinusOne) {
    const int32_t fd = this->driver_.openConnected();
    // mod and del of a socket that was never added both fail.
    EXPECT_EQ(this->poller_.mod(fd, 1, this->IN_OUT), -1);
    EXPECT_EQ(this->poller_.del(fd), -1);
    ASSERT_EQ(this->poller_.add(fd, 1, this->IN_OUT), 0);
    // A second add of a registered socket fails.
    EXPECT_EQ(this->poller_.add(fd, 1, this->IN_OUT), -1);
}

TYPED_TEST_P(PollerContract, DeletedSocketIsNoLongerReported) {
    const int32_t fd = this->driver_.openConnected();
    this->addAndSettle(fd, 31);
    ASSERT_EQ(this->poller_.del(fd), 0);
    // Input arriving after del must not be reported, and the socket no longer counts as
    // registered.
    this->driver_.peerSends(fd);
    this->expectQuiet();
    EXPECT_EQ(this->poller_.mod(fd, 31, this->IN_OUT), -1);
    EXPECT_EQ(this->poller_.del(fd), -1);
}

TYPED_TEST_P(PollerContract, ModifyFromAnotherThreadWakesAWait) {
    const int32_t fd = this->driver_.openConnected();
    this->addAndSettle(fd, 41);
    // The mod runs 100 ms into a 20 s wait; the wait has to return with the new word 42 well
    // before its timeout.
    std::thread modifier([this, fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(this->poller_.mod(fd, 42, this->IN_OUT), 0);
    });
    const auto start = std::chrono::steady_clock::now();
    const int32_t count = this->poller_.wait(20000);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before any ASSERT can return, so the thread is never left joinable when the test
    // ends.
    modifier.join();
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(sdkzif::TC_Poller::isWritable(this->poller_.get(0)));
    EXPECT_EQ(this->poller_.get(0).data, 42u);
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TYPED_TEST_P(PollerContract, WakeUpReportsOncePerWake) {
    sdkzif::TC_PollerWakeUp wakeUp;
    wakeUp.init(&this->poller_);
    // High half 9, low half the wake-up's fd, both checked in the event below.
    const uint64_t word = (uint64_t{9} << 32) | static_cast<uint32_t>(wakeUp.getFd());
    ASSERT_EQ(wakeUp.add(word), 0);
    auto events = this->waitForEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(sdkzif::TC_Poller::isWritable(events[0]));
    EXPECT_EQ(sdkzif::TC_Poller::getDataHalf(events[0], true), 9u);
    EXPECT_EQ(sdkzif::TC_Poller::getDataHalf(events[0], false),
              static_cast<uint32_t>(wakeUp.getFd()));
    this->expectQuiet();

    // Each wake reports one event carrying the word registered by add.
    ASSERT_EQ(wakeUp.wake(), 0);
    events = this->waitForEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, word);
    this->expectQuiet();

    // Two wakes between two waits: one event, then none.
    ASSERT_EQ(wakeUp.wake(), 0);
    ASSERT_EQ(wakeUp.wake(), 0);
    EXPECT_EQ(this->waitForEvents().size(), 1u);
    this->expectQuiet();

    // Kept before release, which sets getFd to -1; the del of the kept fd then has to fail.
    const int32_t fd = wakeUp.getFd();
    wakeUp.release();
    EXPECT_EQ(wakeUp.getFd(), -1);
    EXPECT_EQ(this->poller_.del(fd), -1);
}

// Every TYPED_TEST_P above must be named here for it to run in an instantiation.
REGISTER_TYPED_TEST_SUITE_P(PollerContract, AddReportsOutputOnceWithTheUserWord,
                            ModifyReArmsOutputOnceWithTheLatestWord,
                            ErrorAndHangUpAreReportedUnasked, RefusedConnectReportsAnError,
                            InputIsReportedOnEveryArrival, WaitWithoutEventsTimesOutWithZero,
                            ManySocketsAreAllReportedWithinTheCapacity,
                            ControlFailuresReturnMinusOne, DeletedSocketIsNoLongerReported,
                            ModifyFromAnotherThreadWakesAWait, WakeUpReportsOncePerWake);

}  // namespace kolvex3_test
