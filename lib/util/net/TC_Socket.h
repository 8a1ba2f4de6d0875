#pragma once
// Thin owner of one IPv4 socket descriptor: creation, address resolution, connect, options,
// raw receive and send, close. Failures of the option setters, of the resolution and of the
// loopback pair raise TC_Socket_Exception; connect, recv, send and getSockOpt hand the system's
// result back unchanged (-1 with the reason in the thread's last socket error).
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "util/TC_Socket_Exception.h"

namespace sdkzif {

class TC_Socket {
public:
    // No descriptor, owner, AF_INET.
    TC_Socket();
    // Closes the descriptor when this object owns it.
    virtual ~TC_Socket();

    TC_Socket(const TC_Socket&) = delete;
    TC_Socket& operator=(const TC_Socket&) = delete;

    // Closes the current descriptor (whatever the owner flag) and opens a new one, owned. A
    // failed open leaves no descriptor and raises nothing: the next call on the socket fails.
    void createSocket(int32_t type = SOCK_STREAM, int32_t family = AF_INET);

    // Adopts an existing descriptor, first closing the current one when owned.
    void init(int32_t fd, bool owner, int32_t family = AF_INET);

    // Closes the descriptor whatever the owner flag.
    void close();

    int32_t getfd() const { return fd_; }
    bool isValid() const { return fd_ != -1; }

    // Connects to host:port (host: dotted IPv4 or a name). 0 when connected, -1 otherwise; on a
    // non-blocking socket -1 with isWouldBlock() true means the connect is in progress.
    // An empty host raises.
    int32_t connect(const std::string& host, uint16_t port);

    int32_t recv(void* buffer, int32_t length, int32_t flags = 0);
    int32_t send(const void* data, int32_t length, int32_t flags = 0);
    // One send of several pieces in order (see platform::sendGathered).
    int32_t sendGathered(const iovec* pieces, int32_t count);
    int32_t getSockOpt(int32_t option, void* value, int32_t& length,
                       int32_t level = SOL_SOCKET) const;

    void setKeepAlive();
    // Linger on with time 0: a close drops unsent data and resets the connection.
    void setNoCloseWait();
    int32_t setTcpNoDelay();
    // Non-blocking mode, the only mode this system asks for.
    void setblock();

    static void setblock(int32_t fd);

    // The thread's last socket error means "try again later" (would block, connect in progress).
    static bool isWouldBlock();

    // `host` as a dotted IPv4 literal, else the first IPv4 address the name resolves to (`out`
    // unchanged when it resolves to other families only). Raises when resolution fails.
    static void parseAddr(const std::string& host, in_addr& out);

    // Two non-blocking sockets connected to each other over 127.0.0.1: pair[0] the connecting
    // end, pair[1] the accepted end. Raises (and closes everything it opened) on any failure.
    static void createPipe(int32_t pair[2]);

    // The host's IPv4 addresses that peers can reach; ["127.0.0.1"] when there is none.
    static std::vector<std::string> getLocalAddresses();

private:
    int32_t fd_;
    bool owner_;
    int32_t family_;
};

}  // namespace sdkzif
