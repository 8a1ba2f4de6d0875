// The socket wrapper over real loopback sockets: texts of its exceptions, options, connect,
// receive and send through reset and closed peers, the loopback pair and descriptor ownership.
#include "util/net/TC_Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/ClosedLoopbackPort.h"
#include "util/platform/SocketLastError.h"

namespace {

using sdkzif::TC_Socket;
using sdkzif::TC_Socket_Exception;
using kolvex3test::closedLoopbackPort;

// The system text that the wrapper's exceptions append after " :" for an error code.
std::string systemText(int32_t code) { return sdkzif::TC_Exception::getSystemErrorText(code); }

// F_GETFD fails on a descriptor that is not open, so this tells whether a close happened.
bool isOpen(int32_t fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A connected loopback pair owned by two sockets.
struct ConnectedPair {
    // Both ends are initialised as owners, so each descriptor closes when its socket is destroyed.
    ConnectedPair() {
        int32_t pair[2];
        TC_Socket::createPipe(pair);
        local.init(pair[0], true);
        peer.init(pair[1], true);
    }
    TC_Socket local;
    TC_Socket peer;
};

TEST(TC_Socket, ConnectWithoutHostRaisesTheFixedText) {
    TC_Socket socket;
    socket.createSocket();
    try {
        socket.connect("", 80);
        FAIL() << "no exception";
    } catch (const TC_Socket_Exception& e) {
        EXPECT_STREQ(e.what(), "[TC_Socket::connect] server address is empty error!");
        // Code 0: no system error is attached, and the text carries no system suffix.
        EXPECT_EQ(e.getErrCode(), 0);
    }
}

TEST(TC_Socket, OptionFailuresCarryTheSystemText) {
    TC_Socket closed;  // no descriptor: every call fails with EBADF
    const std::string suffix = " :" + systemText(EBADF);
    struct Case {
        void (*call)(TC_Socket&);
        std::string message;
    };
    // Each expected text is the method's prefix followed by " :" and the EBADF text; setblock's
    // prefix names ioctlsocket and FIONBIO.
    const Case cases[] = {
        {[](TC_Socket& s) { s.setKeepAlive(); }, "[TC_Socket::setKeepAlive] error"},
        {[](TC_Socket& s) { s.setNoCloseWait(); }, "[TC_Socket::setNoCloseWait] error"},
        {[](TC_Socket& s) { s.setTcpNoDelay(); }, "[TC_Socket::setTcpNoDelay] error"},
        {[](TC_Socket& s) { s.setblock(); }, "[TC_Socket::setblock] ioctlsocket [FIONBIO] error"},
    };
    for (const Case& c : cases) {
        try {
            c.call(closed);
            // ADD_FAILURE rather than FAIL, so that a case that does not throw still lets the
            // remaining cases run.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const TC_Socket_Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message + suffix);
            EXPECT_EQ(e.getErrCode(), EBADF);
        }
    }
}

TEST(TC_Socket, OptionsAreSetOnTheDescriptor) {
    TC_Socket socket;
    socket.createSocket();
    ASSERT_TRUE(socket.isValid());
    socket.setKeepAlive();
    socket.setNoCloseWait();
    EXPECT_EQ(socket.setTcpNoDelay(), 0);
    socket.setblock();

    int32_t value = 0;
    // getsockopt writes the length back, so it is set again before each later read.
    int32_t length = sizeof(value);
    ASSERT_EQ(socket.getSockOpt(SO_KEEPALIVE, &value, length), 0);
    EXPECT_EQ(value, 1);
    length = sizeof(value);
    ASSERT_EQ(socket.getSockOpt(TCP_NODELAY, &value, length, IPPROTO_TCP), 0);
    EXPECT_EQ(value, 1);
    linger lingerValue{};
    length = sizeof(lingerValue);
    ASSERT_EQ(socket.getSockOpt(SO_LINGER, &lingerValue, length), 0);
    // setNoCloseWait leaves linger on with a zero timeout, and setblock with no argument makes the
    // descriptor non-blocking.
    EXPECT_EQ(lingerValue.l_onoff, 1);
    EXPECT_EQ(lingerValue.l_linger, 0);
    EXPECT_NE(::fcntl(socket.getfd(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(TC_Socket, RefusedConnect) {
    const uint16_t port = closedLoopbackPort();

    TC_Socket blocking;
    blocking.createSocket();
    EXPECT_EQ(blocking.connect("127.0.0.1", port), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), ECONNREFUSED);
    // A refused blocking connect does not count as would-block.
    EXPECT_FALSE(TC_Socket::isWouldBlock());

    // Non-blocking: in progress (or refused at once); the pending error tells the outcome.
    TC_Socket nonBlocking;
    nonBlocking.createSocket();
    nonBlocking.setblock();
    // A non-blocking connect may fail at once or report would-block with EINPROGRESS. In the
    // second case the socket turns writable when the attempt ends, within 5 s here, and SO_ERROR
    // then holds the refusal.
    if (nonBlocking.connect("127.0.0.1", port) == -1 && TC_Socket::isWouldBlock()) {
        EXPECT_EQ(sdkzif::platform::lastSocketError(), EINPROGRESS);
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(nonBlocking.getfd(), &writable);
        timeval limit{5, 0};
        ASSERT_EQ(::select(nonBlocking.getfd() + 1, nullptr, &writable, nullptr, &limit), 1);
        int32_t pending = 0;
        int32_t length = sizeof(pending);
        ASSERT_EQ(nonBlocking.getSockOpt(SO_ERROR, &pending, length), 0);
        EXPECT_EQ(pending, ECONNREFUSED);
    } else {
        EXPECT_EQ(sdkzif::platform::lastSocketError(), ECONNREFUSED);
    }
}

TEST(TC_Socket, ConnectToALiteralAddressSucceeds) {
    TC_Socket listener;
    listener.createSocket();
    // The zeroed port lets bind pick a free one, which getsockname reads back into the same
    // address; size is its in/out length.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(::bind(listener.getfd(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener.getfd(), 1), 0);
    ASSERT_EQ(::getsockname(listener.getfd(), reinterpret_cast<sockaddr*>(&address), &size), 0);

    TC_Socket client;
    client.createSocket();
    EXPECT_EQ(client.connect("127.0.0.1", ntohs(address.sin_port)), 0);
    // A successful connect leaves 0 as the socket error.
    EXPECT_EQ(sdkzif::platform::lastSocketError(), 0);
}

TEST(TC_Socket, ParseAddrTakesLiteralsAndIgnoresIpv6OnlyNames) {
    in_addr out{};
    TC_Socket::parseAddr("10.1.2.3", out);
    // The literal is stored in network order: ntohl gives 0x0A010203 for 10.1.2.3.
    EXPECT_EQ(ntohl(out.s_addr), 0x0A010203u);

    // "::1" resolves, but only to IPv6: the address is left as it was.
    out.s_addr = 0;
    TC_Socket::parseAddr("::1", out);
    EXPECT_EQ(out.s_addr, 0u);

    out.s_addr = 0;
    TC_Socket::parseAddr("localhost", out);
    // A name with an IPv4 address fills it in: 0x7F000001 is 127.0.0.1.
    EXPECT_EQ(ntohl(out.s_addr), 0x7F000001u);
}

TEST(TC_Socket, UnresolvableNameRaisesTheResolverText) {
    in_addr out{};
    try {
        // The .invalid domain is reserved and never resolves, so the resolver's failure text must
        // follow the fixed prefix.
        TC_Socket::parseAddr("no-such-host.invalid", out);
        FAIL() << "no exception";
    } catch (const TC_Socket_Exception& e) {
        const std::string prefix = "[TC_Socket::parseAddr] getaddrinfo(no-such-host.invalid) error :";
        const std::string message = e.what();
        // rfind from position 0 is a starts-with test, and the size check proves that some
        // resolver text follows.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
        EXPECT_GT(message.size(), prefix.size());
    }
}

TEST(TC_Socket, PipeCarriesBytesBothWaysWithoutBlocking) {
    ConnectedPair pair;
    // Both ends come back non-blocking, so a receive with nothing pending returns -1 as
    // would-block instead of waiting.
    EXPECT_NE(::fcntl(pair.local.getfd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(pair.peer.getfd(), F_GETFL) & O_NONBLOCK, 0);

    char buffer[16];
    EXPECT_EQ(pair.local.recv(buffer, sizeof(buffer)), -1);
    EXPECT_TRUE(TC_Socket::isWouldBlock());

    ASSERT_EQ(pair.local.send("ping", 4), 4);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), 0);
    ASSERT_EQ(pair.peer.recv(buffer, sizeof(buffer)), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    ASSERT_EQ(pair.peer.send("pong", 4), 4);
    ASSERT_EQ(pair.local.recv(buffer, sizeof(buffer)), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");
}

TEST(TC_Socket, OrderlyCloseOfThePeerReadsAsZero) {
    ConnectedPair pair;
    pair.peer.close();
    char buffer[16];
    int32_t received = -1;
    // The close reaches this end asynchronously, so the receive is retried for up to about a
    // second, 100 tries 10 ms apart. A result of 0 then means an orderly end of stream.
    for (int i = 0; i < 100 && received == -1; ++i) {
        received = pair.local.recv(buffer, sizeof(buffer));
        if (received == -1) ::usleep(10000);
    }
    EXPECT_EQ(received, 0);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), 0);
}

TEST(TC_Socket, ResetByThePeerFailsReceiveAndSendWithoutASignal) {
    ConnectedPair pair;
    pair.peer.setNoCloseWait();
    pair.peer.close();  // linger {1, 0}: the close resets the connection
    char buffer[16];
    int32_t received = -1;
    // Any result other than would-block ends the wait, so a reset shows as -1 with ECONNRESET
    // rather than as a timeout.
    for (int i = 0; i < 100; ++i) {
        received = pair.local.recv(buffer, sizeof(buffer));
        if (!(received == -1 && TC_Socket::isWouldBlock())) break;
        ::usleep(10000);
    }
    EXPECT_EQ(received, -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), ECONNRESET);

    // Sending on the dead connection: an error each time, never SIGPIPE.
    for (int i = 0; i < 3; ++i) {
        // Either error is accepted on each attempt. A raised SIGPIPE would end the test process
        // under its default action.
        EXPECT_EQ(pair.local.send("x", 1), -1);
        const int32_t error = sdkzif::platform::lastSocketError();
        EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << error;
    }
}

TEST(TC_Socket, DescriptorOwnership) {
    int32_t pair[2];
    TC_Socket::createPipe(pair);
    {
        TC_Socket borrowed;
        // Owner false: destroying the socket leaves the descriptor open.
        borrowed.init(pair[0], false, AF_INET);
        EXPECT_EQ(borrowed.getfd(), pair[0]);
    }
    EXPECT_TRUE(isOpen(pair[0]));  // not owned: left open
    {
        TC_Socket borrowed;
        borrowed.init(pair[0], false, AF_INET);
        borrowed.close();  // close closes whatever the owner flag
        EXPECT_EQ(borrowed.getfd(), -1);
    }
    EXPECT_FALSE(isOpen(pair[0]));
    {
        TC_Socket owned;
        // Owner true: destroying the socket closes the descriptor.
        owned.init(pair[1], true, AF_INET);
    }
    EXPECT_FALSE(isOpen(pair[1]));

    // createSocket replaces a borrowed descriptor by closing it.
    int32_t second[2];
    TC_Socket::createPipe(second);
    // Owns the other end of the second pair, so that end is closed when the test ends.
    TC_Socket keeper;
    keeper.init(second[1], true);
    {
        TC_Socket socket;
        socket.init(second[0], false);
        socket.createSocket();
        EXPECT_TRUE(socket.isValid());
        EXPECT_NE(socket.getfd(), -1);
    }
    EXPECT_FALSE(isOpen(second[0]));
}

TEST(TC_Socket, LocalAddressesAreReachableOnes) {
    const auto addresses = TC_Socket::getLocalAddresses();
    ASSERT_FALSE(addresses.empty());
    for (const std::string& text : addresses) {
        in_addr parsed{};
        EXPECT_EQ(::inet_pton(AF_INET, text.c_str(), &parsed), 1) << text;
        // Loopback may appear only as the sole address; otherwise no listed address may start with
        // "127.".
        if (addresses.size() > 1 || text != "127.0.0.1") {
            EXPECT_NE(text.rfind("127.", 0), 0u) << text;
        }
    }
}

}  // namespace
