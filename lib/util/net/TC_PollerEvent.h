#pragma once
// One ready event of the readiness poller, with the epoll event bits and control operations.
// The values are epoll's own, so the native poller passes them through unchanged and the
// completion-port emulation produces the same numbers.
#include <cstdint>

namespace sdkzif {

enum TC_PollerEventBit : uint32_t {
    POLLER_IN = 0x001,      // input ready: data, or the peer's orderly close
    POLLER_OUT = 0x004,     // output ready, or a connect completed
    POLLER_ERR = 0x008,     // error; always reported
    POLLER_HUP = 0x010,     // hang-up; always reported
    POLLER_RDNORM = 0x040,  // normal input
    POLLER_RDBAND = 0x080,  // priority input
    POLLER_WRNORM = 0x100,  // normal output
    POLLER_WRBAND = 0x200,  // priority output
    POLLER_RDHUP = 0x2000,  // the peer shut down its sending side
};

// The interest of a connection that both reads and writes.
inline constexpr uint32_t POLLER_IN_AND_OUT = POLLER_IN | POLLER_OUT;

enum TC_PollerControl : int32_t {
    POLLER_CTL_ADD = 1,
    POLLER_CTL_MOD = 2,
    POLLER_CTL_DEL = 3,
};

struct TC_PollerEvent {
    uint32_t events = 0;  // TC_PollerEventBit values
    uint64_t data = 0;    // the user word of the latest add or modify of the socket
};

}  // namespace sdkzif
