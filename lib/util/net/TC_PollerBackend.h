#pragma once
// The poller handle behind TC_Poller: native epoll on Linux (EpollPoller), or the
// epoll emulation on I/O completion ports (EpollPort). Both meet one contract:
//  1. a socket is registered with a 64-bit user word and an event set; every reported event
//     carries the user word of the latest add or modify;
//  2. POLLER_ERR and POLLER_HUP are reported whether or not they were asked for;
//  3. output readiness is reported once per add or modify that asks for POLLER_OUT;
//  4. input readiness is reported while unread input is present, or at least on every arrival;
//  5. wait returns the number of events written (at most the capacity), 0 when the time-out
//     passed (possibly early), a negative value on failure;
//  6. control may be called from any thread while another thread is inside wait.
#include <cstdint>

#include "util/net/TC_PollerEvent.h"

namespace sdkzif {

class TC_PollerBackend {
public:
    virtual ~TC_PollerBackend() = default;

    // op: POLLER_CTL_ADD, POLLER_CTL_MOD or POLLER_CTL_DEL (events and user word do not matter
    // for a delete). 0, or -1 with the reason as the last socket error.
    virtual int32_t control(int32_t op, int32_t fd, uint32_t events, uint64_t userWord) = 0;

    // Waits at most timeoutMs (negative: without limit) and fills up to `capacity` events.
    virtual int32_t wait(TC_PollerEvent* events, int32_t capacity, int32_t timeoutMs) = 0;

protected:
    TC_PollerBackend() = default;
    TC_PollerBackend(const TC_PollerBackend&) = delete;
    TC_PollerBackend& operator=(const TC_PollerBackend&) = delete;
};

}  // namespace sdkzif
