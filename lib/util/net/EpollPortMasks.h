#pragma once
// The translation between epoll event bits and the socket driver's poll bits used by the epoll
// emulation on completion ports.
#include <cstdint>

namespace sdkzif {

enum SocketPollBit : uint32_t {
    SOCKET_POLL_RECEIVE = 0x001,
    SOCKET_POLL_RECEIVE_EXPEDITED = 0x002,
    SOCKET_POLL_SEND = 0x004,
    SOCKET_POLL_DISCONNECT = 0x008,
    SOCKET_POLL_ABORT = 0x010,
    SOCKET_POLL_LOCAL_CLOSE = 0x020,
    SOCKET_POLL_CONNECT = 0x040,
    SOCKET_POLL_ACCEPT = 0x080,
    SOCKET_POLL_CONNECT_FAIL = 0x100,
};

// The poll bits to request for a registration's epoll events (errors and closes always).
uint32_t socketPollMaskForEvents(uint32_t epollEvents);

// The epoll events that the fired poll bits report (not narrowed to the registered events;
// local close is handled apart and maps to nothing here).
uint32_t epollEventsForFiredBits(uint32_t firedBits);

}  // namespace sdkzif
