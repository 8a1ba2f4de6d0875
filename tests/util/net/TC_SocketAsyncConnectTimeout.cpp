// A connect that neither completes nor is refused fails with code 5 after the connect time-out.
// Slow (over five seconds): kept in its own binary so that it runs beside the other tests.
#include "util/net/TC_SocketAsync.h"

#include <gtest/gtest.h>

#include <chrono>

#include "peers/LoopbackPeer.h"
#include "support/RecordingSocketCallback.h"
#include "util/net/TC_SocketAsyncCore.h"

using kolvex3test::LoopbackPeer;
using kolvex3test::RecordingSocketCallback;
using sdkzif::TC_NetWorkBuffer;
using sdkzif::TC_SocketAsync;
using sdkzif::TC_SocketAsyncCore;
using namespace std::chrono_literals;

TEST(TC_SocketAsyncConnectTimeout, HangingConnectFailsWithCode5AfterFiveSeconds) {
    TC_SocketAsyncCore* core = TC_SocketAsyncCore::getInstance();
    core->setReconnectInterval(60000);
    LoopbackPeer peer;
    peer.hangConnections();
    sdkzif::TC_AutoPtr<RecordingSocketCallback> callback(new RecordingSocketCallback());
    auto connection = core->createSocketAsync(
        sdkzif::TC_EndPoint("127.0.0.1", peer.port()), callback,
        [](TC_NetWorkBuffer& buffer, std::string& out) { return buffer.parseLengthPrefixedPacket(out, 5, 1048576000); });
    const auto started = std::chrono::steady_clock::now();
    connection->connect();
    ASSERT_TRUE(callback->waitForFailures(1, 10s));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(TC_SocketAsync::FAILED_CONNECT_TIMEOUT, callback->failures()[0].code);
    EXPECT_EQ("connect server timeout.", callback->failures()[0].text);
    EXPECT_EQ((std::vector<std::string>{"close", "failed 5"}), callback->calls());
    EXPECT_GT(elapsed, 5000ms);
    EXPECT_LT(elapsed, 6500ms);
    core->removeSocketAsync(connection);
}
