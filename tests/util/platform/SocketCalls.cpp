// The socket system calls record their outcome as the last socket error, and sends never
// raise SIGPIPE.
#include "util/platform/SocketCalls.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "util/platform/SocketLastError.h"

namespace {

using namespace sdkzif::platform;

TEST(SocketCalls, OutcomeIsRecordedAsTheLastSocketError) {
    // Each wrapper stores its outcome as the last socket error, resetting it to 0 on success, so
    // the value read right after a call belongs to that call.
    EXPECT_EQ(closeSocket(-1), -1);
    EXPECT_EQ(lastSocketError(), EBADF);
    const int32_t fd = openSocket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(lastSocketError(), 0);
    char byte = 0;
    // recv on an unconnected stream socket fails with ENOTCONN.
    EXPECT_EQ(receiveBytes(fd, &byte, 1, 0), -1);  // not connected
    EXPECT_EQ(lastSocketError(), ENOTCONN);
    EXPECT_EQ(setNonBlocking(fd), 0);
    EXPECT_EQ(lastSocketError(), 0);
    // A negative length fails with EINVAL.
    EXPECT_EQ(receiveBytes(fd, &byte, -1, 0), -1);
    EXPECT_EQ(lastSocketError(), EINVAL);
    EXPECT_EQ(closeSocket(fd), 0);
    EXPECT_EQ(lastSocketError(), 0);
}

TEST(SocketCalls, SendOnAClosedPeerFailsWithoutSignal) {
    int32_t pair[2];
    // A Unix socket pair with one end closed gives a vanished peer without any network.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    // Without MSG_NOSIGNAL this send would end the test process with SIGPIPE.
    EXPECT_EQ(sendBytes(pair[0], "x", 1, 0), -1);
    // The broken pipe shows up as EPIPE in the last socket error instead of as a signal.
    EXPECT_EQ(lastSocketError(), EPIPE);
    ::close(pair[0]);
}

TEST(SocketCalls, GatheredSendWritesThePiecesAsOneBlockInOrder) {
    int32_t pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    char first[] = "head";
    char second[] = "";
    char third[] = "-tail";
    // The empty middle piece is allowed and adds nothing: 4 + 0 + 5 = 9 bytes, arriving as
    // "head-tail".
    const iovec pieces[] = {{first, 4}, {second, 0}, {third, 5}};
    EXPECT_EQ(sendGathered(pair[0], pieces, 3), 9);
    EXPECT_EQ(lastSocketError(), 0);
    char received[16] = {};
    // A single recv reads all nine bytes in piece order.
    EXPECT_EQ(::recv(pair[1], received, sizeof(received), 0), 9);
    EXPECT_STREQ(received, "head-tail");
    // A negative piece count fails with EINVAL.
    EXPECT_EQ(sendGathered(pair[0], pieces, -1), -1);
    EXPECT_EQ(lastSocketError(), EINVAL);
    ::close(pair[1]);
    // The gathered send also fails with EPIPE instead of raising SIGPIPE once the peer end is
    // closed.
    EXPECT_EQ(sendGathered(pair[0], pieces, 3), -1);  // no SIGPIPE either
    EXPECT_EQ(lastSocketError(), EPIPE);
    ::close(pair[0]);
}

}  // namespace
