// The epoll emulation on completion ports, run on the scripted port: the poller contract, and
// the emulation's own tables, sequence numbers, re-arming, errors and teardown.
#include "util/net/EpollPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/PollerContractSuite.h"
#include "support/ScriptedCompletionPort.h"
#include "util/net/EpollPortMasks.h"
#include "util/platform/SocketLastError.h"

namespace {

using kolvex3_test::ScriptedCompletionPort;
using sdkzif::EpollPort;
using sdkzif::TC_PollerEvent;
using sdkzif::platform::CompletionPortBackend;
using sdkzif::platform::PollRequest;
using PortSocket = sdkzif::platform::PortSocket;

// Sockets are handles of the scripted port's kernel model, far from real descriptor numbers.
class EmulatedEpollDriver {
public:
    // With auto-completion on, submitted poll requests complete without a test calling complete.
    // Each completion is answered from the ready bits that open and change set.
    EmulatedEpollDriver() { port_.setAutoComplete(true); }

    // The lambda captures this, so the driver must outlive every poller the suite builds with it.
    sdkzif::TC_Poller::BackendFactory factory() {
        return [this](int32_t size) -> std::unique_ptr<sdkzif::TC_PollerBackend> {
            return EpollPort::create(port_, size);
        };
    }

    // A freshly connected socket starts out writable only.
    int32_t openConnected() { return open(sdkzif::SOCKET_POLL_SEND); }
    // Each action rewrites the socket's ready bits through change: peerSends adds RECEIVE,
    // drainInput removes it, and peerResets adds ABORT.
    void peerSends(int32_t fd) { change(fd, sdkzif::SOCKET_POLL_RECEIVE, 0); }
    void drainInput(int32_t fd) { change(fd, 0, sdkzif::SOCKET_POLL_RECEIVE); }
    void peerResets(int32_t fd) { change(fd, sdkzif::SOCKET_POLL_ABORT, 0); }
    int32_t openRefusedConnect() { return open(sdkzif::SOCKET_POLL_CONNECT_FAIL); }

private:
    // Handles are given out from 100000 in steps of 4: 100000, 100004, 100008 and so on. Each gets
    // its ready bits before the suite registers it.
    int32_t open(uint32_t ready) {
        const int32_t fd = nextSocket_;
        nextSocket_ += 4;
        port_.setReady(static_cast<PortSocket>(fd), ready);
        return fd;
    }

    // The new bits are (current | set) & ~clear. For example, drainInput on SEND|RECEIVE leaves
    // SEND alone.
    void change(int32_t fd, uint32_t set, uint32_t clear) {
        const PortSocket socket = static_cast<PortSocket>(fd);
        port_.setReady(socket, (port_.readyBits(socket) | set) & ~clear);
    }

    ScriptedCompletionPort port_;
    int32_t nextSocket_ = 100000;
};

}  // namespace

namespace kolvex3_test {
INSTANTIATE_TYPED_TEST_SUITE_P(CompletionPortEmulation, PollerContract, EmulatedEpollDriver);
}

namespace {

// MASK_IN_OUT and MASK_IN are the masks the EpollPortMasks table lists for IN|OUT|ERR|HUP and
// IN|ERR|HUP. An IN|OUT registration yields the first, so error and hang-up interest come with
// every registration.
constexpr uint32_t IN_OUT = sdkzif::POLLER_IN | sdkzif::POLLER_OUT;
constexpr uint32_t MASK_IN_OUT = 0x1FF;
constexpr uint32_t MASK_IN = 0x1BB;

TC_PollerEvent eventOf(uint32_t events, uint64_t word) {
    TC_PollerEvent event;
    event.events = events;
    event.data = word;
    return event;
}

// One port on a manually driven scripted port.
class EpollPortTest : public ::testing::Test {
protected:
    // Each EpollPortTest case gets a fresh port on a manually driven script, so requests stay
    // pending until a case calls complete.
    void SetUp() override {
        port_ = EpollPort::create(script_, 1);
        ASSERT_NE(port_, nullptr);
    }

    int32_t add(PortSocket socket, uint32_t events, uint64_t word) {
        const TC_PollerEvent event = eventOf(events, word);
        return port_->ctl(sdkzif::POLLER_CTL_ADD, socket, &event);
    }
    int32_t mod(PortSocket socket, uint32_t events, uint64_t word) {
        const TC_PollerEvent event = eventOf(events, word);
        return port_->ctl(sdkzif::POLLER_CTL_MOD, socket, &event);
    }
    // A delete carries no event, so nullptr is passed.
    int32_t del(PortSocket socket) { return port_->ctl(sdkzif::POLLER_CTL_DEL, socket, nullptr); }

    // The only pending request.
    PollRequest* onlyPending() {
        // Records a failure unless exactly one request is pending, and returns null when none is.
        const auto pending = script_.pendingRequests();
        EXPECT_EQ(pending.size(), 1u);
        return pending.empty() ? nullptr : pending.front();
    }

    // Waits with a zero timeout. A negative count fails the expectation and yields an empty vector
    // instead of a bad resize.
    std::vector<TC_PollerEvent> waitNow(int32_t max = 16) {
        std::vector<TC_PollerEvent> events(static_cast<size_t>(max));
        const int32_t count = port_->wait(events.data(), max, 0);
        EXPECT_GE(count, 0);
        events.resize(count < 0 ? 0 : static_cast<size_t>(count));
        return events;
    }

    ScriptedCompletionPort script_;
    std::unique_ptr<EpollPort> port_;
};

// The add submits one request: handle 10, mask 0x1FF, one handle, and timeout INT64_MAX, so only a
// completion ends it. Output interest stays in each re-armed request until an OUT is reported;
// only then does the mask narrow to MASK_IN.
TEST_F(EpollPortTest, OutputInterestIsDroppedOnlyAfterOutputWasReported) {
    ASSERT_EQ(add(10, IN_OUT, 77), 0);
    PollRequest* request = onlyPending();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->info.events, MASK_IN_OUT);
    EXPECT_EQ(request->info.handle, 10u);
    EXPECT_EQ(request->info.handleCount, 1u);
    EXPECT_EQ(request->info.timeout, INT64_MAX);

    // Input only: reported, and the next request still asks for output.
    script_.complete(request, sdkzif::SOCKET_POLL_RECEIVE);
    auto events = waitNow();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].events, static_cast<uint32_t>(sdkzif::POLLER_IN));
    EXPECT_EQ(events[0].data, 77u);
    // The second wait reports nothing. Afterwards exactly one request is pending again, so the
    // socket is re-armed once the event was reported.
    EXPECT_TRUE(waitNow().empty());
    request = onlyPending();
    EXPECT_EQ(request->info.events, MASK_IN_OUT);

    // Output: reported once, then no longer asked for.
    script_.complete(request, sdkzif::SOCKET_POLL_SEND);
    events = waitNow();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].events, static_cast<uint32_t>(sdkzif::POLLER_OUT));
    EXPECT_TRUE(waitNow().empty());
    EXPECT_EQ(onlyPending()->info.events, MASK_IN);

    // A modify asks for output again.
    ASSERT_EQ(mod(10, IN_OUT, 78), 0);
    // The modify's request is the newest, so back() is checked; it asks for output again.
    EXPECT_EQ(script_.pendingRequests().back()->info.events, MASK_IN_OUT);
}

// Each case uses a fresh script and port with word 5. A completion with handleCount 0 reports
// nothing, even though RECEIVE is among its fired bits. The expected values match the fired-bit
// table in EpollPortMasks.
TEST(EpollPortEvents, FiredBitsAreReportedAsEpollEvents) {
    struct Case {
        uint32_t fired;
        uint32_t handleCount;
        uint32_t expected;
    };
    const Case cases[] = {
        {sdkzif::SOCKET_POLL_RECEIVE, 1, 0x001},
        {sdkzif::SOCKET_POLL_DISCONNECT, 1, 0x20C1},
        {sdkzif::SOCKET_POLL_ABORT, 1, 0x018},
        {sdkzif::SOCKET_POLL_CONNECT, 1, 0x304},
        {sdkzif::SOCKET_POLL_CONNECT_FAIL, 1, 0x008},
        {sdkzif::SOCKET_POLL_RECEIVE, 0, 0},  // no handle reported: nothing fired
    };
    for (const Case& c : cases) {
        ScriptedCompletionPort script;
        auto port = EpollPort::create(script, 1);
        ASSERT_NE(port, nullptr);
        const TC_PollerEvent registration = eventOf(sdkzif::POLLER_IN, 5);
        ASSERT_EQ(port->ctl(sdkzif::POLLER_CTL_ADD, 20, &registration), 0);
        ASSERT_EQ(script.pendingRequests().size(), 1u);
        // complete takes the request, the fired bits, a status (0 here) and the number of handles
        // reported.
        script.complete(script.pendingRequests()[0], c.fired, 0, c.handleCount);
        TC_PollerEvent events[4];
        const int32_t count = port->wait(events, 4, 0);
        if (c.expected == 0) {
            EXPECT_EQ(count, 0) << std::hex << c.fired;
        } else {
            ASSERT_EQ(count, 1) << std::hex << c.fired;
            EXPECT_EQ(events[0].events, c.expected) << std::hex << c.fired;
            EXPECT_EQ(events[0].data, 5u);
        }
    }
}

// The add and the two modifies each submit a request, numbered 1, 2 and 3. Completions of 1 and 2
// are dropped without an event. Completion 3 reports the word from the last modify.
TEST_F(EpollPortTest, RequestsSupersededByModifiesAreStale) {
    ASSERT_EQ(add(30, IN_OUT, 1), 0);
    ASSERT_EQ(mod(30, IN_OUT, 2), 0);
    ASSERT_EQ(mod(30, IN_OUT, 3), 0);
    const auto pending = script_.pendingRequests();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0]->sequence, 1u);
    EXPECT_EQ(pending[1]->sequence, 2u);
    EXPECT_EQ(pending[2]->sequence, 3u);

    // The two older requests alone are dropped.
    script_.complete(pending[0], sdkzif::SOCKET_POLL_SEND);
    script_.complete(pending[1], sdkzif::SOCKET_POLL_SEND);
    EXPECT_TRUE(waitNow().empty());

    // The latest one reports, with the latest word.
    script_.complete(pending[2], sdkzif::SOCKET_POLL_SEND);
    const auto events = waitNow();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data, 3u);
    // Its handling resets the sequence: the re-armed request starts again at 1.
    waitNow();
    EXPECT_EQ(onlyPending()->sequence, 1u);
}

// LOCAL_CLOSE outweighs the SEND fired with it: no event, no re-arm, and the entry is removed. So
// mod then fails with ERROR_NOT_REGISTERED, and handle 40 can be added anew.
TEST_F(EpollPortTest, LocalCloseUnregistersWithoutAnEvent) {
    ASSERT_EQ(add(40, IN_OUT, 1), 0);
    script_.complete(onlyPending(), sdkzif::SOCKET_POLL_LOCAL_CLOSE | sdkzif::SOCKET_POLL_SEND);
    EXPECT_TRUE(waitNow().empty());
    EXPECT_TRUE(script_.pendingRequests().empty());  // not re-armed
    EXPECT_EQ(mod(40, IN_OUT, 1), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), EpollPort::ERROR_NOT_REGISTERED);
    EXPECT_EQ(add(40, IN_OUT, 2), 0);  // a new socket may take the handle again
}

// The completion has no fired bits and status 0xC0000001. It yields exactly one POLLER_ERR with
// the registered word 9, and no request is pending until mod submits one.
TEST_F(EpollPortTest, FailedPollReportsAnErrorAndIsNotReArmed) {
    ASSERT_EQ(add(50, IN_OUT, 9), 0);
    script_.complete(onlyPending(), 0, 0xC0000001);
    const auto events = waitNow();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].events, static_cast<uint32_t>(sdkzif::POLLER_ERR));
    EXPECT_EQ(events[0].data, 9u);
    EXPECT_TRUE(waitNow().empty());
    EXPECT_TRUE(script_.pendingRequests().empty());
    EXPECT_EQ(mod(50, IN_OUT, 9), 0);  // polled again once modified
    EXPECT_EQ(script_.pendingRequests().size(), 1u);
}

// The delete submits its own request with 0x138, the ERR|HUP mask. Completing both the add's
// request and that one reports nothing and leaves nothing pending, and a second delete fails.
TEST_F(EpollPortTest, DeletedSocketsCompletionsOnlyReleaseTheirRequests) {
    ASSERT_EQ(add(60, IN_OUT, 1), 0);
    ASSERT_EQ(del(60), 0);
    const auto pending = script_.pendingRequests();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1]->info.events, 0x138u);  // the delete's own request
    for (PollRequest* request : pending) script_.complete(request, sdkzif::SOCKET_POLL_SEND);
    EXPECT_TRUE(waitNow().empty());
    EXPECT_TRUE(script_.pendingRequests().empty());
    EXPECT_EQ(del(60), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), EpollPort::ERROR_NOT_REGISTERED);
}

// After the reported SEND, the entry waits for the re-arm pass. failNextSubmit makes the delete's
// submission fail with 0xC0000008, so del returns -1 with last error 10038.
TEST_F(EpollPortTest, DeleteOfAHandledSocketWhoseSubmissionFailsLeavesNothingToReArm) {
    ASSERT_EQ(add(70, IN_OUT, 1), 0);
    script_.complete(onlyPending(), sdkzif::SOCKET_POLL_SEND);
    ASSERT_EQ(waitNow().size(), 1u);  // the entry now waits for re-arming
    script_.failNextSubmit(0xC0000008);
    EXPECT_EQ(del(70), -1);  // its last request is gone: the entry is freed
    EXPECT_EQ(sdkzif::platform::lastSocketError(), 10038);
    EXPECT_TRUE(waitNow().empty());  // and the re-arm pass does not touch it
    EXPECT_TRUE(script_.pendingRequests().empty());
}

// A duplicate add, a modify of the never-added 81, and operation 4 each fail with their own
// EpollPort error code. An unknown provider and a failed protocol-info query fail the add as well,
// the latter with 10038.
TEST_F(EpollPortTest, ControlErrorsUseTheOriginalCodes) {
    ASSERT_EQ(add(80, IN_OUT, 1), 0);
    EXPECT_EQ(add(80, IN_OUT, 1), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), EpollPort::ERROR_ALREADY_REGISTERED);
    EXPECT_EQ(mod(81, IN_OUT, 1), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), EpollPort::ERROR_NOT_REGISTERED);
    const TC_PollerEvent event = eventOf(IN_OUT, 1);
    EXPECT_EQ(port_->ctl(4, 80, &event), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), EpollPort::ERROR_INVALID_ARGUMENT);

    script_.setUnknownProvider(82);
    EXPECT_EQ(add(82, IN_OUT, 1), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), EpollPort::ERROR_UNSUPPORTED_PROVIDER);

    script_.failProtocolInfo(83);
    EXPECT_EQ(add(83, IN_OUT, 1), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), 10038);
}

// The status-to-error pairs are the same ones the PollStatusToSocketError table gives. Each case
// uses a new handle, starting at 90, since the failed add still registers it.
TEST_F(EpollPortTest, SubmissionStatusesBecomeSocketErrors) {
    struct Case {
        uint32_t status;
        int32_t error;
    };
    const Case cases[] = {{0xC0070005, 5}, {0xC000023A, 10022}, {0xC0000236, 10061}};
    PortSocket socket = 90;
    for (const Case& c : cases) {
        script_.failNextSubmit(c.status);
        EXPECT_EQ(add(socket, IN_OUT, 1), -1) << std::hex << c.status;
        EXPECT_EQ(sdkzif::platform::lastSocketError(), c.error) << std::hex << c.status;
        // The entry stays registered without a request until it is modified.
        EXPECT_EQ(mod(socket, IN_OUT, 1), 0);
        ++socket;
    }
}

// With a base socket known, the request polls 5100 rather than 100. Once the base query fails, the
// add still succeeds and polls the socket's own handle, 101.
TEST_F(EpollPortTest, BaseSocketIsPolledAndTheSocketItselfWhenTheQueryFails) {
    script_.setBaseSocket(100, 5100);
    ASSERT_EQ(add(100, IN_OUT, 1), 0);
    EXPECT_EQ(onlyPending()->info.handle, 5100u);
    script_.failBaseSocketQuery(true);
    ASSERT_EQ(add(101, IN_OUT, 1), 0);
    EXPECT_EQ(script_.pendingRequests().back()->info.handle, 101u);
}

// Two sockets of one provider share a single poll socket. On the failing script the first add
// fails. Even after creation is allowed again, the second add fails and no poll socket is created,
// so the failure is remembered per port.
TEST_F(EpollPortTest, OnePollSocketPerProviderAndAFailedOneIsKept) {
    ASSERT_EQ(add(110, IN_OUT, 1), 0);
    ASSERT_EQ(add(111, IN_OUT, 1), 0);
    EXPECT_EQ(script_.pollSocketsCreated(), 1);

    ScriptedCompletionPort failing;
    failing.failPollSocketCreation(true);
    auto port = EpollPort::create(failing, 1);
    ASSERT_NE(port, nullptr);
    const TC_PollerEvent event = eventOf(IN_OUT, 1);
    EXPECT_EQ(port->ctl(sdkzif::POLLER_CTL_ADD, 112, &event), -1);
    failing.failPollSocketCreation(false);
    EXPECT_EQ(port->ctl(sdkzif::POLLER_CTL_ADD, 113, &event), -1);
    EXPECT_EQ(failing.pollSocketsCreated(), 0);
}

// 100 sockets complete at once, but a wait dequeues at most min(max, 64): 64, then the remaining
// 36. A wait with max 10 asks for 10.
TEST_F(EpollPortTest, AtMostSixtyFourCompletionsPerWait) {
    script_.setAutoComplete(true);
    for (PortSocket socket = 200; socket < 300; ++socket) ASSERT_EQ(add(socket, IN_OUT, socket), 0);
    EXPECT_EQ(waitNow(1000).size(), 64u);
    EXPECT_EQ(script_.dequeueCalls().back().max, 64u);
    EXPECT_EQ(waitNow(1000).size(), 36u);
    EXPECT_EQ(waitNow(10).size(), 0u);
    EXPECT_EQ(script_.dequeueCalls().back().max, 10u);
}

// A timeout of -1 reaches the port as WAIT_INFINITE, and 25 is passed on unchanged. A zero event
// count fails with -1.
TEST_F(EpollPortTest, TimeOutIsPassedOnAndANegativeOneWaitsWithoutLimit) {
    script_.setAutoComplete(true);
    ASSERT_EQ(add(300, IN_OUT, 1), 0);
    TC_PollerEvent events[4];
    EXPECT_EQ(port_->wait(events, 4, -1), 1);  // a completion is there: returns at once
    EXPECT_EQ(script_.dequeueCalls().back().timeoutMs, CompletionPortBackend::WAIT_INFINITE);
    EXPECT_EQ(port_->wait(events, 4, 25), 0);
    EXPECT_EQ(script_.dequeueCalls().back().timeoutMs, 25u);
    EXPECT_EQ(port_->wait(events, 0, 25), -1);
}

// Pending at close are the requests from add 400, add 401, del 401 and mod 400. Close cancels them
// all, closes the port and the one poll socket, and makes later adds fail. A second close closes
// nothing more.
TEST_F(EpollPortTest, CloseCancelsOutstandingRequestsAndClosesEverything) {
    ASSERT_EQ(add(400, IN_OUT, 1), 0);
    ASSERT_EQ(add(401, IN_OUT, 1), 0);
    ASSERT_EQ(del(401), 0);
    ASSERT_EQ(mod(400, IN_OUT, 2), 0);
    port_->close();
    EXPECT_TRUE(script_.portClosed());
    EXPECT_TRUE(script_.pendingRequests().empty());
    ASSERT_EQ(script_.closedSockets().size(), 1u);
    EXPECT_EQ(script_.closedSockets()[0], ScriptedCompletionPort::FIRST_POLL_SOCKET);
    EXPECT_EQ(add(402, IN_OUT, 1), -1);
    port_->close();  // once only
    EXPECT_EQ(script_.closedSockets().size(), 1u);
}

// The first create fails and the second starts the port successfully. The third does not start it
// again, so startAttempts is 2.
TEST(EpollPortCreate, FailedStartIsTriedAgainOnTheNextCreate) {
    ScriptedCompletionPort script;
    script.failStartups(1);
    EXPECT_EQ(EpollPort::create(script, 1), nullptr);
    EXPECT_NE(EpollPort::create(script, 1), nullptr);
    EXPECT_NE(EpollPort::create(script, 1), nullptr);
    EXPECT_EQ(script.startAttempts(), 2);
}

// providerSlot inverts knownProvider for every slot. Flipping one bit of slot 2's identifier gives
// -1, so the match covers data4 up to its last byte.
TEST(EpollPortCreate, KnownProvidersHaveTheirSlots) {
    for (int32_t slot = 0; slot < EpollPort::PROVIDER_COUNT; ++slot) {
        EXPECT_EQ(EpollPort::providerSlot(EpollPort::knownProvider(slot)), slot);
    }
    sdkzif::platform::ProviderGuid other = EpollPort::knownProvider(2);
    other.data4[7] ^= 1;
    EXPECT_EQ(EpollPort::providerSlot(other), -1);
    EXPECT_EQ(EpollPort::knownProvider(0).data1, 0xE70F1AA0u);
    EXPECT_EQ(EpollPort::knownProvider(3).data4[7], 0xCC);
}

}  // namespace
