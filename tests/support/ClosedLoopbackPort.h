#pragma once
// A loopback port nobody listens on, for tests of refused connections: the port is bound once to
// have the kernel pick a free one, then released, so a connect to it is refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "util/net/TC_Socket.h"

namespace kolvex3test {

inline uint16_t closedLoopbackPort() {
    sdkzif::TC_Socket probe;
    probe.createSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    EXPECT_EQ(::bind(probe.getfd(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::getsockname(probe.getfd(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    return ntohs(address.sin_port);
}

}  // namespace kolvex3test
