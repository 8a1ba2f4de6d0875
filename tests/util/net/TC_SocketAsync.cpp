// The asynchronous connections of the I/O core against a loopback peer: connect, send and
// receive, the five failure codes, reconnects, removal and frame sizes up to 1 MB.
#include "util/net/TC_SocketAsync.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "peers/LoopbackPeer.h"
#include "support/RecordingSocketCallback.h"
#include "util/net/TC_SocketAsyncCore.h"

using kolvex3test::LoopbackPeer;
using kolvex3test::RecordingSocketCallback;
using sdkzif::TC_NetWorkBuffer;
using sdkzif::TC_SocketAsync;
using sdkzif::TC_SocketAsyncCore;
using sdkzif::TC_SocketAsyncPtr;
using namespace std::chrono_literals;

namespace {

constexpr auto WAIT = 5s;

// The sum of the counts in the "dropped N queued sends" lines of a log text.
std::size_t droppedSendCount(const std::string& logged) {
    static const std::regex kDropped("dropped ([0-9]+) queued sends: connection closed");
    std::size_t total = 0;
    for (std::sregex_iterator match(logged.begin(), logged.end(), kDropped), end; match != end; ++match) {
        total += std::stoul((*match)[1].str());
    }
    return total;
}

TC_NetWorkBuffer::PACKET_TYPE cutFrame(TC_NetWorkBuffer& buffer, std::string& out) {
    return buffer.parseLengthPrefixedPacket(out, 5, 1048576000);
}

// A connection callback that holds the I/O thread inside the first packet it is given until the
// test lets go: while it holds, operations that other threads post wait in the queue.
class HoldingCallback : public RecordingSocketCallback {
public:
    void onSucc(const std::string& packet) override {
        std::unique_lock<std::mutex> lock(_holdMutex);
        _holding = true;
        _holdChanged.notify_all();
        _holdChanged.wait(lock, [&] { return _released; });
        lock.unlock();
        RecordingSocketCallback::onSucc(packet);
    }

    bool waitUntilHolding(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(_holdMutex);
        return _holdChanged.wait_for(lock, timeout, [&] { return _holding; });
    }

    void release() {
        std::lock_guard<std::mutex> lock(_holdMutex);
        _released = true;
        _holdChanged.notify_all();
    }

private:
    std::mutex _holdMutex;
    std::condition_variable _holdChanged;
    bool _holding = false;
    bool _released = false;
};

class TC_SocketAsyncTest : public ::testing::Test {
protected:
    void SetUp() override { core()->setReconnectInterval(200); }

    void TearDown() override {
        for (const TC_SocketAsyncPtr& connection : _connections) {
            core()->removeSocketAsync(connection);
        }
    }

    static TC_SocketAsyncCore* core() { return TC_SocketAsyncCore::getInstance(); }

    TC_SocketAsyncPtr connectionTo(uint16_t port, const sdkzif::TC_AutoPtr<RecordingSocketCallback>& callback) {
        TC_SocketAsyncPtr connection =
            core()->createSocketAsync(sdkzif::TC_EndPoint("127.0.0.1", port), callback, &cutFrame);
        _connections.push_back(connection);
        return connection;
    }

    // Holds the I/O thread inside a packet of a connection to `holdingPeer` until the returned
    // callback is released.
    sdkzif::TC_AutoPtr<HoldingCallback> holdIoThread(LoopbackPeer& holdingPeer) {
        sdkzif::TC_AutoPtr<HoldingCallback> holding(new HoldingCallback());
        connectionTo(holdingPeer.port(), holding)->connect();
        EXPECT_TRUE(holding->waitForConnected(1, WAIT));
        // The client may see its connect complete a moment before the peer's listener holds the
        // connection: a send to every client before that would reach no one.
        EXPECT_TRUE(holdingPeer.waitForAccepted(1, WAIT));
        holdingPeer.sendFrame(0, "hold");
        EXPECT_TRUE(holding->waitUntilHolding(WAIT));
        return holding;
    }

    static std::string codes(const std::vector<RecordingSocketCallback::Failure>& failures) {
        std::string text;
        for (const auto& failure : failures) {
            text += std::to_string(failure.code) + " ";
        }
        return text;
    }

    LoopbackPeer _peer;
    sdkzif::TC_AutoPtr<RecordingSocketCallback> _callback{new RecordingSocketCallback()};
    std::vector<TC_SocketAsyncPtr> _connections;
};

}  // namespace

TEST_F(TC_SocketAsyncTest, ConnectsSendsAndReceivesInOrder) {
    // Another connection holds the I/O thread, so that the first sends are all queued before
    // the connect they ask for is made.
    LoopbackPeer holdingPeer;
    const sdkzif::TC_AutoPtr<HoldingCallback> holding = holdIoThread(holdingPeer);

    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    EXPECT_FALSE(connection->isConnected());
    // Sent before the connect completes: queued, and written right after onConnected, ahead of
    // what onConnected itself sends and of what is sent later.
    _callback->setOnConnected([&] { connection->send(LoopbackPeer::frame("from onConnected")); });
    connection->send("");  // nothing at all
    connection->send(LoopbackPeer::frame("first"));
    connection->send(LoopbackPeer::frame("second"));
    holding->release();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    connection->send(LoopbackPeer::frame("third"));
    ASSERT_TRUE(_peer.waitForFrames(4, WAIT));
    EXPECT_EQ((std::vector<std::string>{"first", "second", "from onConnected", "third"}), _peer.receivedFrames());
    EXPECT_TRUE(connection->isConnected());
    EXPECT_EQ(1, _peer.acceptedCount());

    _peer.sendRaw(0, LoopbackPeer::frame("reply 1") + LoopbackPeer::frame("reply 2"));
    ASSERT_TRUE(_callback->waitForPackets(2, WAIT));
    EXPECT_EQ((std::vector<std::string>{"reply 1", "reply 2"}), _callback->packets());
    EXPECT_EQ("127.0.0.1", connection->getHost());
    EXPECT_EQ(_peer.port(), connection->getPort());
}

TEST_F(TC_SocketAsyncTest, RefusedConnectFailsWithCode2AndIsRetried) {
    _peer.refuseConnections();
    _peer.settle();
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForFailures(1, WAIT));
    EXPECT_EQ(TC_SocketAsync::FAILED_CONNECT, _callback->failures()[0].code);
    EXPECT_EQ("close", _callback->calls().at(0));  // the close comes before the failure
    // The sweep keeps trying; once the peer listens again the connection comes up.
    ASSERT_TRUE(_callback->waitForFailures(2, WAIT));
    _peer.acceptConnections();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    EXPECT_TRUE(connection->isConnected());
}

// While the peer refuses connections its port stays bound: the system cannot give it to a peer of
// another test process, which would then take the connects of the clients still dialling it.
TEST_F(TC_SocketAsyncTest, ARefusingPeerKeepsItsPortFromOtherListeners) {
    _peer.refuseConnections();
    _peer.settle();
    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(_peer.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int bound = ::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const int bindError = errno;
    ::close(other);
    EXPECT_EQ(-1, bound);
    EXPECT_EQ(EADDRINUSE, bindError);
}

TEST_F(TC_SocketAsyncTest, ResetByThePeerFailsWithCode1) {
    // No sweep during the test: one would connect it again, perhaps before the checks below.
    core()->setReconnectInterval(60000);
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    _peer.resetClient(0);
    ASSERT_TRUE(_callback->waitForFailures(1, WAIT));
    EXPECT_EQ(TC_SocketAsync::FAILED_IO, _callback->failures()[0].code) << _callback->failures()[0].text;
    EXPECT_EQ((std::vector<std::string>{"connected", "close", "failed 1"}), _callback->calls());
    EXPECT_FALSE(connection->isConnected());
}

TEST_F(TC_SocketAsyncTest, OrderlyCloseByThePeerFailsWithCode4AndReconnects) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    _peer.closeClient(0);
    ASSERT_TRUE(_callback->waitForFailures(1, WAIT));
    EXPECT_EQ(TC_SocketAsync::FAILED_PEER_CLOSED, _callback->failures()[0].code) << _callback->failures()[0].text;
    ASSERT_TRUE(_callback->waitForConnected(2, WAIT));
    EXPECT_TRUE(_peer.waitForAccepted(2, WAIT));
    EXPECT_EQ((std::vector<std::string>{"connected", "close", "failed 4", "connected"}), _callback->calls());
}

TEST_F(TC_SocketAsyncTest, CloseThatArrivesWithTheLastDataIsSeen) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    // Another connection holds the I/O thread while the peer writes its last frame and closes,
    // so that the frame and the close are both pending when the connection is next reported
    // readable: the poller reports them once, and the receive that returns the frame is short.
    LoopbackPeer holdingPeer;
    const sdkzif::TC_AutoPtr<HoldingCallback> holding = holdIoThread(holdingPeer);
    _peer.sendFrame(0, "last words");
    _peer.closeClient(0);
    _peer.settle();
    holding->release();
    ASSERT_TRUE(_callback->waitForFailures(1, WAIT)) << "the close was never seen";
    EXPECT_EQ(TC_SocketAsync::FAILED_PEER_CLOSED, _callback->failures()[0].code);
    // The reconnect sweep may have connected it again since.
    const std::vector<std::string> calls = _callback->calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{"connected", "packet last words", "close", "failed 4"}),
              std::vector<std::string>(calls.begin(), calls.begin() + 4));
}

TEST_F(TC_SocketAsyncTest, InvalidLengthFailsWithCode3AfterTheGoodPacketsBeforeIt) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    ASSERT_TRUE(_peer.waitForAccepted(1, WAIT));  // else the send to every client may reach no one
    _peer.sendRaw(0, LoopbackPeer::frame("one") + LoopbackPeer::frame("two") + std::string("\0\0\0\x04", 4));
    ASSERT_TRUE(_callback->waitForFailures(1, WAIT));
    EXPECT_EQ(TC_SocketAsync::FAILED_PROTOCOL, _callback->failures()[0].code);
    EXPECT_EQ("protocol parse error.", _callback->failures()[0].text);
    // Closed by the client, then connected again by the sweep, whose connect may already have
    // been reported when a loaded machine lets this thread read the calls.
    const std::vector<std::string> calls = _callback->calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{"connected", "packet one", "packet two", "close", "failed 3"}),
              std::vector<std::string>(calls.begin(), calls.begin() + 5));
    ASSERT_TRUE(_callback->waitForConnected(2, WAIT));
    EXPECT_TRUE(_peer.waitForAccepted(2, WAIT));
}

TEST_F(TC_SocketAsyncTest, FramesArriveWholeWhateverTheirSizeAndSlicing) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    _peer.setFrameHandler([this](LoopbackPeer::ClientId client, const std::string& body) {
        _peer.sendFrame(client, body);  // echo
    });
    const std::vector<std::size_t> sizes = {64, 1024, 8188, 8189, 65536, 1 << 20};
    std::vector<std::string> bodies;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::string body(sizes[i], '\0');
        for (std::size_t j = 0; j < body.size(); ++j) {
            body[j] = static_cast<char>((j * 131 + i) & 0xFF);
        }
        bodies.push_back(body);
        connection->send(LoopbackPeer::frame(body));
    }
    ASSERT_TRUE(_callback->waitForPackets(bodies.size(), WAIT));
    EXPECT_EQ(bodies, _peer.receivedFrames());
    EXPECT_EQ(bodies, _callback->packets());

    // A frame written one byte at a time still arrives as one packet.
    _peer.sendBytewise(0, LoopbackPeer::frame("slowly"), 1ms);
    ASSERT_TRUE(_callback->waitForPackets(bodies.size() + 1, WAIT));
    EXPECT_EQ("slowly", _callback->packets().back());
    EXPECT_TRUE(_callback->failures().empty());
}

TEST_F(TC_SocketAsyncTest, ManyQueuedFramesLeaveInOrderAcrossGatheredAndPartialWrites) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    // With the peer not reading, the writes fill the socket buffers and stop part-way through
    // a batch; items larger than one batch's byte bound sit between runs of small ones.
    _peer.stopReading();
    std::vector<std::string> bodies;
    for (std::size_t i = 0; i < 3000; ++i) {
        const std::size_t size = i % 500 == 499 ? (1u << 20) + 3 : 1 + (i * 37) % 700;
        std::string body(size, '\0');
        for (std::size_t j = 0; j < size; ++j) {
            body[j] = static_cast<char>((i * 7 + j) & 0xFF);
        }
        connection->send(LoopbackPeer::frame(body));
        bodies.push_back(std::move(body));
    }
    _peer.resumeReading();
    ASSERT_TRUE(_peer.waitForFrames(bodies.size(), WAIT));
    EXPECT_TRUE(_peer.receivedFrames() == bodies);
    EXPECT_TRUE(_callback->failures().empty()) << codes(_callback->failures());
}

TEST_F(TC_SocketAsyncTest, SendWhileClosedAsksForAtMostOneConnectPerInterval) {
    core()->setReconnectInterval(60000);  // no sweep during the test
    _peer.refuseConnections();
    _peer.settle();
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 100; ++i) {
        connection->send(LoopbackPeer::frame("waiting"));
    }
    ASSERT_TRUE(_callback->waitForFailures(1, WAIT));
    // Every connect the sends asked for is ahead of this marker's in the I/O thread's queue, and
    // a refused loopback connect fails as soon as it is made: once the marker is connected, a
    // second connect asked for by the sends would have failed too.
    LoopbackPeer markerPeer;
    sdkzif::TC_AutoPtr<RecordingSocketCallback> markerCallback(new RecordingSocketCallback());
    connectionTo(markerPeer.port(), markerCallback)->connect();
    ASSERT_TRUE(markerCallback->waitForConnected(1, WAIT));
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, _callback->failures().size()) << codes(_callback->failures());
    // The failed connect's close dropped what was queued, and said so. On a slow machine the
    // connect may fail before the loop ends: the later sends wait for the next interval.
    const std::size_t dropped = droppedSendCount(logged);
    EXPECT_GE(dropped, 1u) << logged;
    EXPECT_EQ(100u, dropped + connection->clearSendQueue()) << logged;
}

TEST_F(TC_SocketAsyncTest, ReconnectClosesWithCallbacksAndConnectsAgain) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    connection->reconnect();
    ASSERT_TRUE(_callback->waitForConnected(2, WAIT));
    EXPECT_EQ((std::vector<std::string>{"connected", "close", "connected"}), _callback->calls());
    EXPECT_TRUE(_peer.waitForAccepted(2, WAIT));
}

// A connection that its owner removes while it closes for a reconnect stays removed: the
// reconnect does not bring it back to dial the server for ever.
TEST_F(TC_SocketAsyncTest, RemovalFromTheCloseOfAReconnectEndsTheReconnect) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    TC_SocketAsync* raw = connection.get();
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    _callback->setOnClose([raw] { TC_SocketAsyncCore::getInstance()->removeSocketAsync(raw); });
    connection->reconnect();
    // Another connection's connect, posted after the reconnect, runs after it: once that one is
    // connected, a connect that the reconnect made waits at the peer too, and settle accepts it.
    sdkzif::TC_AutoPtr<RecordingSocketCallback> later(new RecordingSocketCallback());
    connectionTo(_peer.port(), later)->connect();
    ASSERT_TRUE(later->waitForConnected(1, WAIT));
    _peer.settle();
    EXPECT_EQ(2, _peer.acceptedCount());
    EXPECT_EQ((std::vector<std::string>{"connected", "close"}), _callback->calls());
}

// What was queued under the count that a new connection finds goes out on it; a close empties
// the queue and advances the count, after which bytes sent under the count of before are refused.
TEST_F(TC_SocketAsyncTest, TheQueueDropCountTellsWhatANewConnectionCarriesAlready) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    std::atomic<uint64_t> countAtConnect{0};
    _callback->setOnConnected([&] { countAtConnect.store(connection->getQueueDropCount()); });
    const uint64_t first = connection->send(LoopbackPeer::frame("first"));  // asks for the connect
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    EXPECT_EQ(first, countAtConnect.load());
    ASSERT_TRUE(_peer.waitForFrames(1, WAIT));

    connection->reconnect();
    ASSERT_TRUE(_callback->waitForConnected(2, WAIT));
    EXPECT_GT(countAtConnect.load(), first);
    EXPECT_FALSE(connection->sendUnderDropCount(LoopbackPeer::frame("meant for the first"), first));
    EXPECT_TRUE(connection->sendUnderDropCount(LoopbackPeer::frame("second"), countAtConnect.load()));
    EXPECT_EQ(countAtConnect.load(), connection->send(LoopbackPeer::frame("third")));
    ASSERT_TRUE(_peer.waitForFrames(3, WAIT));
    EXPECT_EQ((std::vector<std::string>{"first", "second", "third"}), _peer.receivedFrames());
}

TEST_F(TC_SocketAsyncTest, RemovedConnectionIsClosedAndNeverHeardOfAgain) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    ASSERT_TRUE(_peer.waitForOpenClients(1, WAIT));
    core()->removeSocketAsync(connection);
    connection->send(LoopbackPeer::frame("never sent"));
    connection->connect();
    _connections.clear();
    connection = nullptr;  // the last handle: the descriptor closes
    ASSERT_TRUE(_peer.waitForOpenClients(0, WAIT));
    std::this_thread::sleep_for(500ms);  // more than two sweeps
    EXPECT_EQ(1, _peer.acceptedCount());
    EXPECT_EQ(0u, _peer.receivedFrameCount());
    EXPECT_EQ((std::vector<std::string>{"connected"}), _callback->calls());
}

TEST_F(TC_SocketAsyncTest, RemovalFromItsOwnCallbackIsAllowed) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    TC_SocketAsync* raw = connection.get();
    _callback->setOnConnected([raw] { TC_SocketAsyncCore::getInstance()->removeSocketAsync(raw); });
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    _peer.closeClient(0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ((std::vector<std::string>{"connected"}), _callback->calls());
    EXPECT_EQ(1, _peer.acceptedCount());
}

TEST_F(TC_SocketAsyncTest, SendQueueOverItsLimitIsEmptiedAtTheNextSendAttempt) {
    TC_SocketAsyncPtr connection = connectionTo(_peer.port(), _callback);
    connection->connect();
    ASSERT_TRUE(_callback->waitForConnected(1, WAIT));
    _peer.stopReading();
    std::this_thread::sleep_for(50ms);
    // Fill the socket buffers of both sides so that writes block, then queue past the limit.
    const std::string big = LoopbackPeer::frame(std::string(1 << 20, 'b'));
    for (int i = 0; i < 64; ++i) {
        connection->send(big);
    }
    std::this_thread::sleep_for(300ms);
    const std::string small = LoopbackPeer::frame("s");
    for (uint64_t i = 0; i <= TC_SocketAsync::SEND_QUEUE_LIMIT + 10; ++i) {
        connection->send(small);
    }
    std::this_thread::sleep_for(300ms);
    _peer.resumeReading();
    // What was written before the queue was emptied still arrives; the small items do not.
    std::this_thread::sleep_for(1500ms);
    const std::size_t received = _peer.receivedFrameCount();
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, 64u + 1000u);
    EXPECT_TRUE(_callback->failures().empty()) << codes(_callback->failures());
}
