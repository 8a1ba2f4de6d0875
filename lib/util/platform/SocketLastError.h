#pragma once
// The calling thread's last socket error (stands in for WSAGetLastError / WSASetLastError).
// Only the socket layer's own calls set it: 0 after a call that succeeded, the errno value after
// one that failed. Reading errno directly would pick up failures of unrelated calls made since.
#include <cstdint>

namespace sdkzif {
namespace platform {

int32_t lastSocketError();
void setLastSocketError(int32_t code);

// True for the codes that mean "not now, try again when the poller reports readiness":
// EAGAIN / EWOULDBLOCK, and EINPROGRESS, which a non-blocking connect answers on Linux where
// Winsock answers its would-block code.
bool isWouldBlockError(int32_t code);

}  // namespace platform
}  // namespace sdkzif
