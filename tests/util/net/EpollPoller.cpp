// The native epoll poller: the poller contract over real loopback sockets, and its own errors.
#include "util/net/EpollPoller.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <map>
#include <memory>

#include "support/ClosedLoopbackPort.h"
#include "support/PollerContractSuite.h"
#include "util/net/TC_Socket.h"
#include "util/platform/SocketLastError.h"

namespace {

using sdkzif::TC_Socket;

// Loopback pairs from TC_Socket::createPipe; the test holds one end, the driver the other.
class NativeEpollDriver {
public:
    // The suite builds every poller through this factory; the size it is handed goes straight to
    // EpollPoller::create.
    sdkzif::TC_Poller::BackendFactory factory() {
        return [](int32_t size) -> std::unique_ptr<sdkzif::TC_PollerBackend> {
            return sdkzif::EpollPoller::create(size);
        };
    }

    // Both ends of the pair get owning TC_Sockets, so they close when the driver is destroyed.
    // peers_ maps the returned end to the other end, so peerSends and peerResets can act on the
    // far side.
    int32_t openConnected() {
        int32_t pair[2];
        TC_Socket::createPipe(pair);
        own(pair[0]);
        own(pair[1]);
        peers_[pair[0]] = pair[1];
        return pair[0];
    }

    // Writes one byte on the far end so the returned end becomes readable. at() throws for an fd
    // that openConnected did not hand out.
    void peerSends(int32_t fd) { ASSERT_EQ(sockets_.at(peers_.at(fd))->send("x", 1), 1); }

    // Reads in 256-byte chunks until recv stops returning data, so the readiness from peerSends is
    // used up.
    void drainInput(int32_t fd) {
        char buffer[256];
        while (sockets_.at(fd)->recv(buffer, sizeof(buffer)) > 0) {
        }
    }

    // Closes the far end after setNoCloseWait; the contract suite calls this when it wants the
    // connection reset.
    void peerResets(int32_t fd) {
        TC_Socket& peer = *sockets_.at(peers_.at(fd));
        peer.setNoCloseWait();
        peer.close();
    }

    // The connect result is not checked: the suite watches the returned fd for the refused
    // connect. Keeping the socket in sockets_ keeps the fd open until the driver is destroyed.
    int32_t openRefusedConnect() {
        auto socket = std::make_unique<TC_Socket>();
        socket->createSocket();
        socket->setblock();
        socket->connect("127.0.0.1", kolvex3test::closedLoopbackPort());
        const int32_t fd = socket->getfd();
        sockets_[fd] = std::move(socket);
        return fd;
    }

private:
    void own(int32_t fd) {
        auto socket = std::make_unique<TC_Socket>();
        socket->init(fd, true);
        sockets_[fd] = std::move(socket);
    }

    std::map<int32_t, std::unique_ptr<TC_Socket>> sockets_;
    std::map<int32_t, int32_t> peers_;
};

}  // namespace

namespace kolvex3_test {
INSTANTIATE_TYPED_TEST_SUITE_P(NativeEpoll, PollerContract, NativeEpollDriver);
}

namespace {

// Operation 4 is not one the poller accepts, so control returns -1 with EINVAL. The valid ADD that
// follows reads 0 again, so a success clears the last error. first and second own the pair's ends
// and close them at the end of the case.
TEST(EpollPoller, UnknownControlOperationFailsWithInvalidArgument) {
    auto poller = sdkzif::EpollPoller::create(1024);
    ASSERT_NE(poller, nullptr);
    int32_t pair[2];
    TC_Socket::createPipe(pair);
    TC_Socket first, second;
    first.init(pair[0], true);
    second.init(pair[1], true);
    EXPECT_EQ(poller->control(4, pair[0], sdkzif::POLLER_IN, 0), -1);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), EINVAL);
    EXPECT_EQ(poller->control(sdkzif::POLLER_CTL_ADD, pair[0], sdkzif::POLLER_IN, 0), 0);
    EXPECT_EQ(sdkzif::platform::lastSocketError(), 0);
}

// With nothing registered and a zero timeout, wait returns 0 at once once it has room for one
// event. It rejects a zero count or a null buffer with -1.
TEST(EpollPoller, WaitNeedsRoomForOneEvent) {
    auto poller = sdkzif::EpollPoller::create(1024);
    ASSERT_NE(poller, nullptr);
    sdkzif::TC_PollerEvent event;
    EXPECT_EQ(poller->wait(&event, 0, 0), -1);
    EXPECT_EQ(poller->wait(nullptr, 1, 0), -1);
    EXPECT_EQ(poller->wait(&event, 1, 0), 0);
}

}  // namespace
