#pragma once
// Network byte order of 64-bit floats, which the socket library converts only for 16- and 32-bit
// integers.
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>

namespace sdkzif {

// The host's double for a double whose eight bytes were stored in network byte order (most
// significant byte first): each 32-bit half goes through ntohl and the halves trade places, so
// on a little-endian host the eight bytes end up reversed and on a big-endian one they stay.
inline double ntohDouble(double networkOrder) {
    uint32_t halves[2];
    std::memcpy(halves, &networkOrder, sizeof halves);
    const uint64_t bits = (static_cast<uint64_t>(ntohl(halves[0])) << 32) | ntohl(halves[1]);
    double host;
    std::memcpy(&host, &bits, sizeof host);
    return host;
}

}  // namespace sdkzif
