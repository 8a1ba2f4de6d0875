/*
 * Translates between epoll event bits and the socket driver's poll bits both ways: one function
 * builds the bits to request for a registration, the other turns fired bits back into epoll
 * events.
 */
#include "util/net/EpollPortMasks.h"

#include "util/net/TC_PollerEvent.h"

namespace sdkzif {

uint32_t socketPollMaskForEvents(uint32_t epollEvents) {
    // Disconnect, abort, local close and connect failure are requested whatever the events ask
    // for, so epollEvents 0 still yields 0x138.
    uint32_t mask = SOCKET_POLL_DISCONNECT | SOCKET_POLL_ABORT | SOCKET_POLL_LOCAL_CLOSE |
                    SOCKET_POLL_CONNECT_FAIL;
    if (epollEvents & (POLLER_IN | POLLER_RDNORM)) mask |= SOCKET_POLL_RECEIVE | SOCKET_POLL_ACCEPT;
    if (epollEvents & (POLLER_IN | POLLER_RDBAND)) mask |= SOCKET_POLL_RECEIVE_EXPEDITED;
    if (epollEvents & (POLLER_OUT | POLLER_WRNORM | POLLER_RDBAND)) {
        mask |= SOCKET_POLL_SEND | SOCKET_POLL_CONNECT;
    }
    return mask;
}

uint32_t epollEventsForFiredBits(uint32_t firedBits) {
    uint32_t events = 0;
    if (firedBits & (SOCKET_POLL_RECEIVE | SOCKET_POLL_ACCEPT)) events |= POLLER_IN;
    if (firedBits & SOCKET_POLL_RECEIVE_EXPEDITED) events |= POLLER_IN | POLLER_RDBAND;
    if (firedBits & SOCKET_POLL_SEND) events |= POLLER_OUT;
    // Only a disconnect without an abort counts as the peer's orderly close; with both fired
    // (0x18) this is skipped and only the abort's error and hang-up are reported.
    if ((firedBits & (SOCKET_POLL_DISCONNECT | SOCKET_POLL_ABORT)) == SOCKET_POLL_DISCONNECT) {
        events |= POLLER_IN | POLLER_RDNORM | POLLER_RDBAND | POLLER_RDHUP;
    }
    if (firedBits & SOCKET_POLL_ABORT) events |= POLLER_ERR | POLLER_HUP;
    if (firedBits & SOCKET_POLL_CONNECT) events |= POLLER_OUT | POLLER_WRNORM | POLLER_WRBAND;
    if (firedBits & SOCKET_POLL_CONNECT_FAIL) events |= POLLER_ERR;
    return events;
}

}  // namespace sdkzif
