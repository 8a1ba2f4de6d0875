// A connect whose socket cannot even be created (no descriptor left) goes back to closed and is
// retried by the reconnect sweep, like any failed connect, instead of being lost for good.
// Lowers the process's descriptor limit for a while: kept in its own binary.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "peers/LoopbackPeer.h"
#include "util/TC_Logger.h"
#include "support/RecordingSocketCallback.h"
#include "util/net/TC_Socket.h"
#include "util/net/TC_SocketAsyncCore.h"

using kolvex3test::LoopbackPeer;
using kolvex3test::RecordingSocketCallback;
using namespace std::chrono_literals;

TEST(TC_SocketAsyncSetUpFailure, ConnectWithoutADescriptorIsRetriedByTheSweep) {
    sdkzif::TC_SocketAsyncCore* core = sdkzif::TC_SocketAsyncCore::getInstance();
    core->setReconnectInterval(200);
    LoopbackPeer peer;
    sdkzif::TC_AutoPtr<RecordingSocketCallback> callback(new RecordingSocketCallback());
    auto connection = core->createSocketAsync(
        sdkzif::TC_EndPoint("127.0.0.1", peer.port()), callback,
        [](sdkzif::TC_NetWorkBuffer& buffer, std::string& out) { return buffer.parseLengthPrefixedPacket(out, 5, 1048576000); });

    // Let the failure path (the socket exception and a log line) run once while descriptors are
    // still free: the undefined-behaviour checker opens a pipe the first time it inspects an
    // object of a new type, which it could not do while the limit is exhausted.
    sdkzif::TC_Socket unopened;
    try {
        unopened.setblock();
        ADD_FAILURE() << "a socket without a descriptor cannot be made non-blocking";
    } catch (const std::exception& e) {
        EXPECT_NE(nullptr, e.what());
    }

    KLOG_INFO("lowering the descriptor limit: the next connect cannot create its socket");

    rlimit original{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &original));
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit exhausted = original;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);  // every descriptor number below is taken
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &exhausted));
    connection->connect();
    std::this_thread::sleep_for(500ms);  // the connect fails to create its socket
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &original));

    EXPECT_TRUE(callback->calls().empty());  // nothing was connected, so the owner hears nothing
    ASSERT_TRUE(callback->waitForConnected(1, 5s));
    EXPECT_TRUE(connection->isConnected());
    core->removeSocketAsync(connection);
}
