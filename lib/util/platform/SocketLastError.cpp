/*
 * Keeps one error code per thread, so a socket call on one thread never changes what another
 * thread reads.
 */
#include "util/platform/SocketLastError.h"

#include <cerrno>

namespace sdkzif {
namespace platform {

namespace {
thread_local int32_t lastError = 0;
}  // namespace

int32_t lastSocketError() { return lastError; }

void setLastSocketError(int32_t code) { lastError = code; }

bool isWouldBlockError(int32_t code) {
    return code == EAGAIN || code == EWOULDBLOCK || code == EINPROGRESS;
}

}  // namespace platform
}  // namespace sdkzif
