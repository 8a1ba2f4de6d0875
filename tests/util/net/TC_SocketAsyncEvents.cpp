// Events over a connection of the I/O core, against the scripted event peer: requests recorded in
// order, scripted responses (delayed, with a result code, written byte by byte), events pushed by
// the peer, and bodies that are not events, which cost only themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "event/EventFactory.h"
#include "event/RemoteAsyncEventBuilder.h"
#include "events/RegisteredEvents.h"
#include "peers/EventPeer.h"
#include "support/RecordingSocketCallback.h"
#include "util/net/TC_SocketAsyncCore.h"

using kolvex3test::EventPeer;
using kolvex3test::RecordingSocketCallback;
using ryn::RemoteAsyncEventBuilder;
using namespace std::chrono_literals;

namespace {

constexpr int32_t BAR_SET_REQUEST = 3203;
constexpr int32_t BAR_SET_RESPONSE = 3204;
constexpr int32_t QUOTE_EVENT = 1504;

ryn::EventPtr decode(const std::string& packet) {
    return RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(packet.data(), packet.size());
}

}  // namespace

TEST(TC_SocketAsyncEvents, RequestsAreAnsweredAsScriptedAndPushedEventsArrive) {
    EventPeer peer;
    peer.script(BAR_SET_REQUEST, EventPeer::Script::reply(BAR_SET_RESPONSE).after(100ms).withResult(206, "no bars"));
    sdkzif::TC_AutoPtr<RecordingSocketCallback> callback(new RecordingSocketCallback());
    sdkzif::TC_SocketAsyncCore* core = sdkzif::TC_SocketAsyncCore::getInstance();
    auto connection = core->createSocketAsync(sdkzif::TC_EndPoint("127.0.0.1", peer.port()), callback,
                                              &RemoteAsyncEventBuilder::parseRemoteEventPacket);

    ryn::EventPtr request = ryn::createReqEvent(BAR_SET_REQUEST, "BarClient", "user", "request-1");
    request->getObject<algo::KBarSetReq>().symbols = {"600000.CS"};
    connection->send(RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(request));
    ASSERT_TRUE(callback->waitForPackets(1, 5s));
    ryn::EventPtr response = decode(callback->packets()[0]);
    ASSERT_TRUE(response);
    EXPECT_EQ(BAR_SET_RESPONSE, response->getEventId());
    EXPECT_EQ("request-1", response->getReqId());
    EXPECT_EQ(206, response->getRspRet());
    EXPECT_EQ("no bars", response->getRspMsg());

    // A bad body from the peer is dropped by the decoder; the stream stays in step.
    peer.transport().sendRaw(0, EventPeer::unknownEventFrame());
    ryn::EventPtr quote = ryn::createEvent(QUOTE_EVENT);
    quote->getObject<algo::Quote>().symbol = "IF2401.CF";
    peer.pushEvent(quote);
    ASSERT_TRUE(callback->waitForPackets(3, 5s));
    EXPECT_FALSE(decode(callback->packets()[1]));
    ASSERT_TRUE(decode(callback->packets()[2]));
    EXPECT_EQ("IF2401.CF", decode(callback->packets()[2])->getObject<algo::Quote>().symbol);

    // A response written one byte at a time, with another request id.
    peer.script(BAR_SET_REQUEST, EventPeer::Script::replyBytewise(BAR_SET_RESPONSE).withRequestId("other"));
    connection->send(RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(request));
    ASSERT_TRUE(callback->waitForPackets(4, 5s));
    EXPECT_EQ("other", decode(callback->packets()[3])->getReqId());

    EXPECT_EQ((std::vector<int32_t>{BAR_SET_REQUEST, BAR_SET_REQUEST}), peer.receivedEventIds());
    EXPECT_EQ((std::vector<std::string>{"600000.CS"}),
              peer.receivedEvents()[0]->getObject<algo::KBarSetReq>().symbols);
    EXPECT_TRUE(callback->failures().empty());
    core->removeSocketAsync(connection);
}
