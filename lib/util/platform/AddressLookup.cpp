/*
 * Wraps inet_pton and getaddrinfo for IPv4 targets and keeps each failure's reason per thread.
 * inet_pton's errno goes to the last socket error, and getaddrinfo's EAI_SYSTEM errno goes to a
 * thread-local read by resolverErrorText, so the text must be asked for on the thread that got the
 * code.
 */
#include "util/platform/AddressLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "util/platform/SocketLastError.h"
#include "util/platform/SystemErrorText.h"

namespace sdkzif {
namespace platform {

namespace {
// errno of the latest EAI_SYSTEM failure on this thread, for its text.
thread_local int32_t resolverSystemError = 0;
}  // namespace

int32_t parseIpv4Literal(const std::string& host, in_addr& out) {
    const int32_t result = ::inet_pton(AF_INET, host.c_str(), &out);
    // Results 1 and 0 clear the last socket error, so an earlier reason never sticks to a plain
    // non-literal.
    setLastSocketError(result < 0 ? errno : 0);
    return result;
}

int32_t resolveFirstIpv4(const std::string& host, in_addr& out) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    const int32_t status = ::getaddrinfo(host.c_str(), nullptr, &hints, &results);
    if (status != 0) {
        // errno is saved at once, before any later call can change it.
        if (status == EAI_SYSTEM) resolverSystemError = errno;
        return status;
    }
    // The first AF_INET entry wins; when only IPv6 entries come back, the loop ends without a
    // match and 0 is still returned.
    for (const addrinfo* item = results; item != nullptr; item = item->ai_next) {
        if (item->ai_family == AF_INET && item->ai_addr != nullptr) {
            out = reinterpret_cast<const sockaddr_in*>(item->ai_addr)->sin_addr;
            break;
        }
    }
    ::freeaddrinfo(results);
    return 0;
}

std::string resolverErrorText(int32_t code) {
    if (code == EAI_SYSTEM) return systemErrorText(resolverSystemError);
    return ::gai_strerror(code);
}

}  // namespace platform
}  // namespace sdkzif
