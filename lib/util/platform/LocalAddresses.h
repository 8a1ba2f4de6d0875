#pragma once
// The IPv4 addresses by which peers can reach this host (stands in for the Windows lookup of
// the host name, which on Debian would give 127.0.1.1, an address no peer can reach).
#include <netinet/in.h>

#include <string>
#include <vector>

namespace sdkzif {
namespace platform {

// The dotted addresses of the interfaces that are up (getifaddrs), loopback excluded;
// ["127.0.0.1"] when none is left. Never fails.
std::vector<std::string> localIpv4Addresses();

// The selection rule on its own: every address outside 127.0.0.0/8 as dotted text, in order;
// ["127.0.0.1"] when none is left.
std::vector<std::string> announcedIpv4Addresses(const std::vector<in_addr>& interfaceAddresses);

}  // namespace platform
}  // namespace sdkzif
