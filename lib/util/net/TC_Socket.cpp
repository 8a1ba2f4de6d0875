/*
 * Wraps one socket descriptor with optional ownership and turns failed setup calls into
 * TC_Socket_Exception carrying the last socket error. Options, non-blocking mode, address parsing
 * and the loopback pair raise on failure. connect, recv, send and sendGathered instead return the
 * platform call's result for the caller to check, with isWouldBlock read right after. createPipe
 * builds a connected loopback pair through a temporary listener and closes every descriptor it
 * opened when any step fails.
 */
#include "util/net/TC_Socket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>

#include <cstring>

#include "util/platform/AddressLookup.h"
#include "util/platform/LocalAddresses.h"
#include "util/platform/SocketCalls.h"
#include "util/platform/SocketLastError.h"

namespace sdkzif {

namespace {

// The exception of a failed call: the text, " :" and the system's text of the last error.
[[noreturn]] void raiseWithLastError(const std::string& text) {
    throw TC_Socket_Exception(text, platform::lastSocketError());
}

void setIntOption(int32_t fd, int32_t level, int32_t option, const char* errorText) {
    const int32_t on = 1;
    if (platform::setOption(fd, level, option, &on, sizeof(on)) == -1) raiseWithLastError(errorText);
}

// Port 0 lets the system pick a free port, which createPipe reads back with localIpv4Name.
sockaddr_in loopbackAnyPort() {
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    return address;
}

// Closes every descriptor of the loopback pair opened so far and raises, keeping the error of
// the step that failed (the closes would overwrite it).
[[noreturn]] void failPipe(int32_t listener, int32_t accepted, int32_t connecting) {
    const int32_t error = platform::lastSocketError();
    for (int32_t fd : {listener, accepted, connecting}) {
        if (fd != -1) platform::closeSocket(fd);
    }
    throw TC_Socket_Exception("[TC_Socket::createPipe] error", error);
}

}  // namespace

TC_Socket::TC_Socket() : fd_(-1), owner_(true), family_(AF_INET) {}

TC_Socket::~TC_Socket() {
    // A descriptor given by init with owner false is left open.
    if (owner_ && fd_ != -1) platform::closeSocket(fd_);
}

void TC_Socket::createSocket(int32_t type, int32_t family) {
    close();
    family_ = family;
    // The descriptor opened here is this object's, whatever an earlier init said.
    owner_ = true;
    fd_ = platform::openSocket(family, type, 0);
}

void TC_Socket::init(int32_t fd, bool owner, int32_t family) {
    // The current descriptor is closed only if owned; the new one replaces it without checks.
    if (owner_ && fd_ != -1) platform::closeSocket(fd_);
    fd_ = fd;
    owner_ = owner;
    family_ = family;
}

void TC_Socket::close() {
    if (fd_ != -1) {
        platform::closeSocket(fd_);
        // Reset to -1 so that the destructor and a second close do not close it again.
        fd_ = -1;
    }
}

int32_t TC_Socket::connect(const std::string& host, uint16_t port) {
    // An empty host raises before any lookup. Otherwise parseAddr may raise for a bad literal or a
    // failed lookup, and the platform connect's result is returned unchanged.
    if (host.empty()) throw TC_Socket_Exception("[TC_Socket::connect] server address is empty error!");
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = static_cast<sa_family_t>(family_);
    parseAddr(host, address.sin_addr);
    address.sin_port = htons(port);
    return platform::connectIpv4(fd_, address);
}

int32_t TC_Socket::recv(void* buffer, int32_t length, int32_t flags) {
    return platform::receiveBytes(fd_, buffer, length, flags);
}

int32_t TC_Socket::send(const void* data, int32_t length, int32_t flags) {
    return platform::sendBytes(fd_, data, length, flags);
}

int32_t TC_Socket::sendGathered(const iovec* pieces, int32_t count) {
    return platform::sendGathered(fd_, pieces, count);
}

int32_t TC_Socket::getSockOpt(int32_t option, void* value, int32_t& length, int32_t level) const {
    return platform::getOption(fd_, level, option, value, length);
}

void TC_Socket::setKeepAlive() {
    setIntOption(fd_, SOL_SOCKET, SO_KEEPALIVE, "[TC_Socket::setKeepAlive] error");
}

void TC_Socket::setNoCloseWait() {
    linger value;
    // Linger on with zero seconds: closing the socket drops unsent data and resets the connection
    // instead of waiting.
    value.l_onoff = 1;
    value.l_linger = 0;
    if (platform::setOption(fd_, SOL_SOCKET, SO_LINGER, &value, sizeof(value)) == -1) {
        raiseWithLastError("[TC_Socket::setNoCloseWait] error");
    }
}

int32_t TC_Socket::setTcpNoDelay() {
    setIntOption(fd_, IPPROTO_TCP, TCP_NODELAY, "[TC_Socket::setTcpNoDelay] error");
    // Always 0: a failure raises instead.
    return 0;
}

void TC_Socket::setblock() { setblock(fd_); }

void TC_Socket::setblock(int32_t fd) {
    if (platform::setNonBlocking(fd) == -1) {
        raiseWithLastError("[TC_Socket::setblock] ioctlsocket [FIONBIO] error");
    }
}

// Meaningful only right after the failed call whose error it inspects.
bool TC_Socket::isWouldBlock() { return platform::isWouldBlockError(platform::lastSocketError()); }

void TC_Socket::parseAddr(const std::string& host, in_addr& out) {
    const int32_t literal = platform::parseIpv4Literal(host, out);
    if (literal < 0) raiseWithLastError("[TC_Socket::parseAddr] inet_pton(" + host + ") error");
    if (literal == 1) return;
    const int32_t status = platform::resolveFirstIpv4(host, out);
    if (status != 0) {
        // The resolver's codes are not system error numbers: its own text is appended instead.
        throw TC_Socket_Exception("[TC_Socket::parseAddr] getaddrinfo(" + host + ") error :" +
                                  platform::resolverErrorText(status));
    }
}

void TC_Socket::createPipe(int32_t pair[2]) {
    int32_t accepted = -1;
    int32_t connecting = -1;
    const int32_t listener = platform::openSocket(AF_INET, SOCK_STREAM, 0);
    // All three are -1 here, so failPipe closes nothing and only raises.
    if (listener == -1) failPipe(listener, accepted, connecting);
    sockaddr_in address = loopbackAnyPort();
    if (platform::bindIpv4(listener, address) == -1 || platform::listenOn(listener, 5) == -1 ||
        platform::localIpv4Name(listener, address) == -1) {
        failPipe(listener, accepted, connecting);
    }
    // The connect runs before accept: the loopback handshake completes against the listen backlog,
    // so accept finds a waiting peer instead of blocking.
    connecting = platform::openSocket(AF_INET, SOCK_STREAM, 0);
    if (connecting == -1 || platform::connectIpv4(connecting, address) == -1) {
        failPipe(listener, accepted, connecting);
    }
    accepted = platform::acceptConnection(listener);
    if (accepted == -1 || platform::setNonBlocking(connecting) == -1 ||
        platform::setNonBlocking(accepted) == -1) {
        failPipe(listener, accepted, connecting);
    }
    // Linux releases the descriptor even when close reports an error: never close it twice.
    if (platform::closeSocket(listener) == -1) failPipe(-1, accepted, connecting);
    // pair[0] is the connecting end and pair[1] the accepted one; both are non-blocking and the
    // listener is already closed.
    pair[0] = connecting;
    pair[1] = accepted;
}

std::vector<std::string> TC_Socket::getLocalAddresses() { return platform::localIpv4Addresses(); }

}  // namespace sdkzif
