// The translation tables between epoll bits and the socket driver's poll bits.
#include "util/net/EpollPortMasks.h"

#include <gtest/gtest.h>

#include "util/net/TC_PollerEvent.h"

namespace {

using namespace sdkzif;

// Every mask contains 0x138, the ERR|HUP mask, so error and hang-up interest are always polled.
// POLLER_OUT and POLLER_WRNORM give the same mask, 0x17C.
TEST(EpollPortMasks, PollMaskForRegisteredEvents) {
    struct Case {
        uint32_t events;
        uint32_t mask;
    };
    const Case cases[] = {
        {POLLER_IN | POLLER_OUT | POLLER_ERR | POLLER_HUP, 0x1FF},
        {POLLER_IN | POLLER_ERR | POLLER_HUP, 0x1BB},
        {POLLER_ERR | POLLER_HUP, 0x138},
        {POLLER_RDNORM, 0x1B9},
        {POLLER_RDBAND, 0x17E},
        {POLLER_WRNORM, 0x17C},
        {POLLER_OUT, 0x17C},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(socketPollMaskForEvents(c.events), c.mask) << std::hex << c.events;
    }
}

// DISCONNECT|ABORT maps like ABORT alone, so ABORT takes precedence. LOCAL_CLOSE and no bits map
// to 0. RECEIVE|SEND is the OR of their separate results, 0x1 | 0x4.
TEST(EpollPortMasks, EpollEventsForFiredBits) {
    struct Case {
        uint32_t fired;
        uint32_t events;
    };
    const Case cases[] = {
        {0x000, 0x0000},
        {SOCKET_POLL_RECEIVE, 0x0001},
        {SOCKET_POLL_ACCEPT, 0x0001},
        {SOCKET_POLL_RECEIVE_EXPEDITED, 0x0081},
        {SOCKET_POLL_SEND, 0x0004},
        {SOCKET_POLL_DISCONNECT, 0x20C1},
        {SOCKET_POLL_DISCONNECT | SOCKET_POLL_ABORT, 0x0018},
        {SOCKET_POLL_ABORT, 0x0018},
        {SOCKET_POLL_LOCAL_CLOSE, 0x0000},
        {SOCKET_POLL_CONNECT, 0x0304},
        {SOCKET_POLL_CONNECT_FAIL, 0x0008},
        {SOCKET_POLL_RECEIVE | SOCKET_POLL_SEND, 0x0005},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(epollEventsForFiredBits(c.fired), c.events) << std::hex << c.fired;
    }
}

}  // namespace
