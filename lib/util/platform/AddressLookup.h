#pragma once
// IPv4 address lookup for outgoing connections: the literal check and the name resolution.
#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace sdkzif {
namespace platform {

// inet_pton for AF_INET: 1 when `host` is a dotted IPv4 literal (stored in `out`), 0 when it is
// not one, -1 on failure (the last socket error tells why).
int32_t parseIpv4Literal(const std::string& host, in_addr& out);

// Resolves `host` (any family, stream sockets) and copies the first IPv4 result into `out`;
// `out` is left unchanged when the name has only other families. 0 when the name resolved,
// otherwise getaddrinfo's error code (for resolverErrorText).
int32_t resolveFirstIpv4(const std::string& host, in_addr& out);

// The resolver's message for one of resolveFirstIpv4's error codes (gai_strerror; for a
// system error, the system's text of errno as it was when the lookup failed).
std::string resolverErrorText(int32_t code);

}  // namespace platform
}  // namespace sdkzif
