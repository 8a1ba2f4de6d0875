#pragma once
// The socket system calls the transport uses, each recording its outcome as the thread's last
// socket error (0 on success, errno on failure; see SocketLastError.h). Results follow the
// Winsock convention the callers were written for: -1 on failure.
#include <netinet/in.h>
#include <sys/uio.h>

#include <cstdint>

namespace sdkzif {
namespace platform {

// A new descriptor, or -1.
int32_t openSocket(int32_t family, int32_t type, int32_t protocol);
int32_t closeSocket(int32_t fd);

// 0 when connected, else -1; a non-blocking connect that has started answers -1 with
// EINPROGRESS (isWouldBlockError is true for it).
int32_t connectIpv4(int32_t fd, const sockaddr_in& address);

// Bytes received, 0 for the peer's orderly close, -1 on error. Interrupted calls are retried.
int32_t receiveBytes(int32_t fd, void* buffer, int32_t length, int32_t flags);

// Bytes sent or -1. Always sent with MSG_NOSIGNAL: a send on a reset connection must report
// EPIPE instead of killing the process with SIGPIPE. Interrupted calls are retried.
int32_t sendBytes(int32_t fd, const void* data, int32_t length, int32_t flags);

// One send of `count` pieces, in order, as if they were one block (sendmsg): bytes sent or -1,
// with MSG_NOSIGNAL and retries as sendBytes. The caller keeps the total below 2 GiB.
int32_t sendGathered(int32_t fd, const iovec* pieces, int32_t count);

// getsockopt / setsockopt; 0 or -1. `length` is updated by getOption.
int32_t getOption(int32_t fd, int32_t level, int32_t option, void* value, int32_t& length);
int32_t setOption(int32_t fd, int32_t level, int32_t option, const void* value, int32_t length);

// Sets O_NONBLOCK on the descriptor (stands in for ioctlsocket FIONBIO 1); 0 or -1.
int32_t setNonBlocking(int32_t fd);

// Listener side of the loopback pair; 0 or -1, acceptConnection gives a descriptor or -1.
int32_t bindIpv4(int32_t fd, const sockaddr_in& address);
int32_t listenOn(int32_t fd, int32_t backlog);
int32_t acceptConnection(int32_t fd);
int32_t localIpv4Name(int32_t fd, sockaddr_in& address);

}  // namespace platform
}  // namespace sdkzif
