// A forced reconnect marks the close it causes as the data client's own, so that the close does
// not end a back-test; on a connection that is not up no close follows, and no mark may be left
// behind to hide the next real close.
#include "strategy/data/OwnReconnect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "event/EventNames.h"
#include "peers/LoopbackPeer.h"
#include "support/WaitUntil.h"
#include "util/net/TC_SocketAsyncCore.h"

namespace kolvex3test {
namespace {

class OwnReconnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ryn::initEventNamesAndErrorMessages();
        _savedInterval = core()->getReconnectInterval();
    }
    void TearDown() override {
        if (_client) _client->stop();
        core()->setReconnectInterval(_savedInterval);
    }

    static sdkzif::TC_SocketAsyncCore* core() { return sdkzif::TC_SocketAsyncCore::getInstance(); }

    // A client of the peer whose close handler takes the mark back, as the data clients' do, and
    // notes whether each close was marked.
    void startClient() {
        _client = std::make_shared<ryn::RemoteEventClient>();
        _client->init(
            "DataProxy", "user1", "127.0.0.1", _peer.port(), {},
            [this](bool connected) {
                std::lock_guard<std::mutex> lock(_mutex);
                if (connected) {
                    ++_connects;
                } else {
                    _closesMarked.push_back(_ownClose.exchange(false));
                }
            },
            {}, false);
    }

    std::vector<bool> closesMarked() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _closesMarked;
    }
    int32_t connects() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _connects;
    }

    LoopbackPeer _peer;
    std::atomic<bool> _ownClose{false};
    std::mutex _mutex;
    std::vector<bool> _closesMarked;
    int32_t _connects = 0;
    std::shared_ptr<ryn::RemoteEventClient> _client;
    int64_t _savedInterval = 0;
};

TEST_F(OwnReconnectTest, MarksOnlyACloseThatFollows) {
    ryn::forceOwnReconnect(nullptr, _ownClose);
    EXPECT_FALSE(_ownClose.load());

    // Refused, and no sweep to try again meanwhile: the connection stays closed.
    core()->setReconnectInterval(60000);
    _peer.refuseConnections();
    _peer.settle();
    startClient();
    ASSERT_TRUE(waitUntil([&] { return !closesMarked().empty(); }));
    ryn::forceOwnReconnect(_client, _ownClose);
    EXPECT_FALSE(_ownClose.load()) << "a mark that no close takes back";

    core()->setReconnectInterval(100);
    _peer.acceptConnections();
    _peer.settle();
    ASSERT_TRUE(waitUntil([&] { return connects() == 1; }));
    const std::size_t closesBefore = closesMarked().size();
    ryn::forceOwnReconnect(_client, _ownClose);
    ASSERT_TRUE(waitUntil([&] { return connects() == 2; }));
    const std::vector<bool> marks = closesMarked();
    EXPECT_EQ(std::vector<bool>{true}, std::vector<bool>(marks.begin() + closesBefore, marks.end()));
    EXPECT_FALSE(_ownClose.load());

    // The next close is a real one.
    _peer.closeClient(0);
    ASSERT_TRUE(waitUntil([&] { return closesMarked().size() >= closesBefore + 2; }));
    EXPECT_FALSE(closesMarked()[closesBefore + 1]);
}

}  // namespace
}  // namespace kolvex3test
