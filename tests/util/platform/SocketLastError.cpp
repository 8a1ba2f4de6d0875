// The thread's last socket error and the would-block family.
#include "util/platform/SocketLastError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

using namespace sdkzif::platform;

TEST(SocketLastError, IsKeptPerThread) {
    // The value is per thread: a new thread starts at 0, and its own write of EPIPE never reaches
    // this thread's ECONNRESET.
    setLastSocketError(ECONNRESET);
    int32_t seenByOther = -1;
    std::thread other([&seenByOther] {
        seenByOther = lastSocketError();
        setLastSocketError(EPIPE);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(lastSocketError(), ECONNRESET);
}

TEST(SocketLastError, WouldBlockFamily) {
    EXPECT_TRUE(isWouldBlockError(EAGAIN));
    EXPECT_TRUE(isWouldBlockError(EWOULDBLOCK));
    // EINPROGRESS counts with EAGAIN and EWOULDBLOCK, while 0, a refused connection and EINTR are
    // outside the family.
    EXPECT_TRUE(isWouldBlockError(EINPROGRESS));  // a non-blocking connect under way
    EXPECT_FALSE(isWouldBlockError(0));
    EXPECT_FALSE(isWouldBlockError(ECONNREFUSED));
    EXPECT_FALSE(isWouldBlockError(EINTR));
}

}  // namespace
