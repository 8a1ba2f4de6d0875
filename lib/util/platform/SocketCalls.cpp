/*
 * Thin wrappers over the POSIX socket calls, each passing its result through recorded so the
 * thread's last socket error holds 0 or the failing errno for callers to read instead of errno.
 * The calls that can block (recv, send, sendmsg, accept) are retried while a signal interrupts
 * them, and only the final outcome is recorded. A negative length or count is refused before any
 * system call: it is recorded as EINVAL and answered with -1.
 */
#include "util/platform/SocketCalls.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "util/platform/SocketLastError.h"

namespace sdkzif {
namespace platform {

namespace {

// Records the outcome of a call that returns -1 on failure and hands its result back.
template <typename Result>
Result recorded(Result result) {
    // Any negative result counts as failure. errno is read here, straight after the call, before a
    // later call can overwrite it.
    setLastSocketError(result < 0 ? errno : 0);
    return result;
}

// Keeps a negative length from reaching the casts to size_t or socklen_t, where it would become a
// very large value.
int32_t invalidLength() {
    setLastSocketError(EINVAL);
    return -1;
}

}  // namespace

int32_t openSocket(int32_t family, int32_t type, int32_t protocol) {
    return recorded(::socket(family, type, protocol));
}

int32_t closeSocket(int32_t fd) { return recorded(::close(fd)); }

int32_t connectIpv4(int32_t fd, const sockaddr_in& address) {
    return recorded(
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
}

int32_t receiveBytes(int32_t fd, void* buffer, int32_t length, int32_t flags) {
    if (length < 0) return invalidLength();
    ssize_t received;
    // A signal that interrupts recv yields EINTR. The loop repeats the call, so only a real
    // failure or a result reaches recorded.
    do {
        received = ::recv(fd, buffer, static_cast<size_t>(length), flags);
    } while (received < 0 && errno == EINTR);
    return static_cast<int32_t>(recorded(received));
}

int32_t sendBytes(int32_t fd, const void* data, int32_t length, int32_t flags) {
    if (length < 0) return invalidLength();
    ssize_t sent;
    do {
        sent = ::send(fd, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return static_cast<int32_t>(recorded(sent));
}

int32_t sendGathered(int32_t fd, const iovec* pieces, int32_t count) {
    if (count < 0) return invalidLength();
    // Zero-initialised, so no address, control data or flags go with the message; only the pieces
    // are set.
    msghdr message{};
    // The cast is only there to fit msghdr's non-const field.
    message.msg_iov = const_cast<iovec*>(pieces);
    message.msg_iovlen = static_cast<size_t>(count);
    ssize_t sent;
    do {
        sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return static_cast<int32_t>(recorded(sent));
}

int32_t getOption(int32_t fd, int32_t level, int32_t option, void* value, int32_t& length) {
    if (length < 0) return invalidLength();
    socklen_t size = static_cast<socklen_t>(length);
    // length is written back only on success; after a failure the caller keeps the value it passed
    // in.
    const int32_t result = recorded(::getsockopt(fd, level, option, value, &size));
    if (result == 0) length = static_cast<int32_t>(size);
    return result;
}

int32_t setOption(int32_t fd, int32_t level, int32_t option, const void* value, int32_t length) {
    if (length < 0) return invalidLength();
    return recorded(::setsockopt(fd, level, option, value, static_cast<socklen_t>(length)));
}

int32_t setNonBlocking(int32_t fd) {
    // The current flags are read first so that O_NONBLOCK is added without clearing the others.
    // Each fcntl step records its own outcome.
    const int32_t flags = recorded(::fcntl(fd, F_GETFL));
    if (flags < 0) return -1;
    return recorded(::fcntl(fd, F_SETFL, flags | O_NONBLOCK)) < 0 ? -1 : 0;
}

int32_t bindIpv4(int32_t fd, const sockaddr_in& address) {
    return recorded(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
}

int32_t listenOn(int32_t fd, int32_t backlog) { return recorded(::listen(fd, backlog)); }

int32_t acceptConnection(int32_t fd) {
    int32_t accepted;
    do {
        accepted = ::accept(fd, nullptr, nullptr);
    } while (accepted < 0 && errno == EINTR);
    return recorded(accepted);
}

int32_t localIpv4Name(int32_t fd, sockaddr_in& address) {
    // getsockname needs the buffer size passed in and updates it; that size is not handed back.
    socklen_t size = sizeof(address);
    return recorded(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size));
}

}  // namespace platform
}  // namespace sdkzif
