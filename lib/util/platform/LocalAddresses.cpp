#include "util/platform/LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace sdkzif {
namespace platform {

namespace {

bool isLoopback(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

std::vector<in_addr> interfaceIpv4Addresses() {
    std::vector<in_addr> addresses;
    ifaddrs* interfaces = nullptr;
    // A getifaddrs failure gives an empty list, which the filter turns into the fallback.
    if (::getifaddrs(&interfaces) != 0) return addresses;
    for (const ifaddrs* item = interfaces; item != nullptr; item = item->ifa_next) {
        // Entries with no address, or with another family, are skipped.
        if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) continue;
        if ((item->ifa_flags & IFF_UP) == 0) continue;
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr);
    }
    ::freeifaddrs(interfaces);
    return addresses;
}

}  // namespace

std::vector<std::string> announcedIpv4Addresses(const std::vector<in_addr>& interfaceAddresses) {
    std::vector<std::string> texts;
    for (const in_addr& address : interfaceAddresses) {
        if (isLoopback(address)) continue;
        char text[INET_ADDRSTRLEN] = {0};
        if (::inet_ntop(AF_INET, &address, text, sizeof(text)) != nullptr) texts.emplace_back(text);
    }
    if (texts.empty()) texts.emplace_back("127.0.0.1");
    return texts;
}

std::vector<std::string> localIpv4Addresses() {
    return announcedIpv4Addresses(interfaceIpv4Addresses());
}

}  // namespace platform
}  // namespace sdkzif
