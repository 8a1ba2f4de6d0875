#pragma once
// Lets any thread wake the I/O thread out of its poller wait: a connected loopback pair whose
// first end is registered for input and output. Nothing is ever written to the pair; a modify
// of the always-writable first end re-arms its output readiness, which the poller reports once.
#include <cstdint>

#include "util/net/TC_Poller.h"
#include "util/net/TC_Socket.h"

namespace sdkzif {

class TC_PollerWakeUp {
public:
    TC_PollerWakeUp() = default;
    // Closes both sockets.
    ~TC_PollerWakeUp() = default;

    TC_PollerWakeUp(const TC_PollerWakeUp&) = delete;
    TC_PollerWakeUp& operator=(const TC_PollerWakeUp&) = delete;

    // Creates the pair (raises TC_Socket_Exception on failure) for use with `poller`.
    void init(TC_Poller* poller);
    // Registers the first socket for input and output with `userWord`; the poller's result.
    int32_t add(uint64_t userWord);
    // Re-arms the first socket's output readiness: the next wait reports one event.
    int32_t wake();
    int32_t getFd() const { return first_.getfd(); }
    // Unregisters the first socket and closes both.
    void release();

private:
    TC_Socket first_;   // registered in the poller
    TC_Socket second_;  // the other end, never written to
    TC_Poller* poller_ = nullptr;
    uint64_t userWord_ = 0;
};

}  // namespace sdkzif
