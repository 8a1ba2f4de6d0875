#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace sdkzif {

// Address of one server, copied into each connection. Only host and port are used by the I/O
// core; the time-out and the TCP flag travel with the address for its owner.
struct TC_EndPoint {
    std::string host = "0.0.0.0";  // dotted IPv4 address or host name
    int32_t port = 0;              // used as an unsigned 16-bit port
    int32_t timeoutMs = 3000;
    bool isTcp = true;

    TC_EndPoint() = default;
    TC_EndPoint(std::string hostName, int32_t portNumber) : host(std::move(hostName)), port(portNumber) {}
};

}  // namespace sdkzif
