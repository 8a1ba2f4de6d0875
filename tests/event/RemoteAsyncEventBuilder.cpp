// The wire frame of events: framing, cutting with the event parser, and decoding packet bodies
// into typed events, including bodies that are not valid events.
#include "event/RemoteAsyncEventBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/TteWriter.h"
#include "event/EventFactory.h"
#include "events/RegisteredEvents.h"
#include "util/TC_AutoPtrNull_Exception.h"

using ryn::RemoteAsyncEventBuilder;
using sdkzif::TC_NetWorkBuffer;

namespace {

// Event id the factory maps to an algo::Quote object; quoteEvent creates events with it, and the
// decode tests read the Quote back.
constexpr int32_t QUOTE_EVENT_ID = 1504;

// An event whose body is exactly ten bytes.
class TenByteBodyEvent : public ryn::Event {
public:
    TenByteBodyEvent() : ryn::Event("") {}
    // Ten 'b' bytes plus the four-byte length give a frame length of 14, which is the 0x0E the
    // first test expects.
    std::vector<char> encode() const override { return std::vector<char>(10, 'b'); }
};

// Builds a quote through the event factory with a fixed tag and time stamp, so each field can be
// compared exactly after a round trip.
ryn::EventPtr quoteEvent(const std::string& symbol, double last) {
    ryn::EventPtr event = ryn::createEvent(QUOTE_EVENT_ID, "tag-1", "user-1");
    algo::Quote& quote = event->getObject<algo::Quote>();
    quote.symbol = symbol;
    quote.last = last;
    quote.timeStamp = 1700000000123;
    return event;
}

// Frames a raw body by hand, as the parser expects: a big-endian length that counts its own four
// bytes, then the body. A 10-byte body gives length 14, sent as bytes 00 00 00 0E. This lets tests
// frame bodies that are not valid events.
std::string frameOfBody(const std::vector<char>& body) {
    const uint32_t length = static_cast<uint32_t>(body.size() + 4);
    std::string frame{static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                      static_cast<char>(length >> 8), static_cast<char>(length)};
    return frame + std::string(body.begin(), body.end());
}

// Builds a body that holds only one int32 at the given tag. With tag 0 it carries an event id and
// nothing else; with tag 1 it has no tag 0 at all.
std::vector<char> bodyWithInt32At(uint8_t tag, int32_t value) {
    sdkzif::TteWriter writer;
    writer.write(value, tag);
    return writer.toBytes();
}

// Decodes one cut packet; the tests expect a null EventPtr when the body is not a valid event.
ryn::EventPtr decode(const std::string& packet) {
    return RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(packet.data(), packet.size());
}

}  // namespace

TEST(RemoteAsyncEventBuilder, FrameIsBigEndianLengthCountingItselfThenTheBody) {
    const std::string frame = RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(new TenByteBodyEvent());
    EXPECT_EQ(std::string("\x00\x00\x00\x0E", 4) + std::string(10, 'b'), frame);

    const ryn::EventPtr quote = quoteEvent("600000.CS", 10.5);
    const std::vector<char> body = quote->encode();
    // A real event must be framed the same way as the hand-made frame of its own encoded body.
    EXPECT_EQ(frameOfBody(body), RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(quote));
}

// Framing a null handle throws instead of producing an empty frame.
TEST(RemoteAsyncEventBuilder, FramingANullEventRaisesTheNullHandleError) {
    EXPECT_THROW(RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(ryn::EventPtr()),
                 sdkzif::TC_AutoPtrNull_Exception);
}

TEST(RemoteAsyncEventBuilder, EventsSurviveFramingCuttingAndDecoding) {
    const std::string wire = RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(quoteEvent("600000.CS", 10.5)) +
                             RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(quoteEvent("IF2401.CF", 3500.2));
    TC_NetWorkBuffer buffer;
    // Slices of 7 bytes: both frames and their length fields straddle receive slices.
    std::vector<ryn::EventPtr> events;
    std::string packet;
    // After each append, the inner loop drains every packet that is now complete, since one slice
    // can finish a frame. It stops at the first result that is not complete and waits for more
    // bytes.
    for (std::size_t at = 0; at < wire.size(); at += 7) {
        buffer.appendBytes(wire.data() + at, std::min<std::size_t>(7, wire.size() - at));
        while (RemoteAsyncEventBuilder::parseRemoteEventPacket(buffer, packet) == TC_NetWorkBuffer::PACKET_COMPLETE) {
            events.push_back(decode(packet));
        }
    }
    ASSERT_EQ(2u, events.size());
    ASSERT_TRUE(events[0]);
    ASSERT_TRUE(events[1]);
    EXPECT_EQ(QUOTE_EVENT_ID, events[0]->getEventId());
    EXPECT_EQ("tag-1", events[0]->getTag());
    EXPECT_EQ("600000.CS", events[0]->getObject<algo::Quote>().symbol);
    EXPECT_DOUBLE_EQ(10.5, events[0]->getObject<algo::Quote>().last);
    EXPECT_EQ(1700000000123, events[0]->getObject<algo::Quote>().timeStamp);
    EXPECT_EQ("IF2401.CF", events[1]->getObject<algo::Quote>().symbol);
    // Nothing is left over: the parser consumed both frames exactly, length fields included.
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(RemoteAsyncEventBuilder, ParserKeepsTheFrameLengthLimits) {
    struct Case {
        std::string bytes;
        TC_NetWorkBuffer::PACKET_TYPE expected;
    };
    // Three bytes cannot hold the length yet. A length of 4 means an empty body and is invalid,
    // while 5 with one byte is complete. 0x3E800000 (1000 × 2^20) is still accepted and waits for
    // its body, but a length one larger is invalid.
    const std::vector<Case> cases = {
        {std::string("\x00\x00\x00", 3), TC_NetWorkBuffer::PACKET_INCOMPLETE},
        {std::string("\x00\x00\x00\x04", 4), TC_NetWorkBuffer::PACKET_INVALID},
        {std::string("\x00\x00\x00\x05x", 5), TC_NetWorkBuffer::PACKET_COMPLETE},
        {std::string("\x3E\x80\x00\x00", 4), TC_NetWorkBuffer::PACKET_INCOMPLETE},
        {std::string("\x3E\x80\x00\x01", 4), TC_NetWorkBuffer::PACKET_INVALID},
    };
    for (const Case& c : cases) {
        TC_NetWorkBuffer buffer;
        buffer.appendBytes(c.bytes.data(), c.bytes.size());
        std::string out;
        // The streamed size tells which case failed.
        EXPECT_EQ(c.expected, RemoteAsyncEventBuilder::parseRemoteEventPacket(buffer, out)) << c.bytes.size();
    }
}

TEST(RemoteAsyncEventBuilder, UndecodableBodiesGiveANullEventAndTheNextFrameStillDecodes) {
    struct Case {
        const char* name;
        std::vector<char> body;
    };
    const std::vector<Case> cases = {
        {"no tag 0", bodyWithInt32At(1, QUOTE_EVENT_ID)},
        {"unknown event id", bodyWithInt32At(0, 123456)},
        {"known id, body cut short", bodyWithInt32At(0, QUOTE_EVENT_ID)},
        {"one stray byte", std::vector<char>{'\x7F'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wire =
            frameOfBody(c.body) + RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(quoteEvent("000001.CS", 1.25));
        TC_NetWorkBuffer buffer;
        buffer.appendBytes(wire.data(), wire.size());
        std::string packet;

        // The bad frame is still cut as complete, because framing does not look inside the body.
        ASSERT_EQ(TC_NetWorkBuffer::PACKET_COMPLETE, RemoteAsyncEventBuilder::parseRemoteEventPacket(buffer, packet));
        // The decoder reports the failure on stdout, naming itself and the exception.
        testing::internal::CaptureStdout();
        const ryn::EventPtr bad = decode(packet);
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(bad);
        EXPECT_NE(std::string::npos, logged.find("ryn::RemoteAsyncEventBuilder::makeRemoteEventFromBuffer")) << logged;
        EXPECT_NE(std::string::npos, logged.find("]|exception:")) << logged;

        // The bad body was consumed whole, so the next frame starts at the right byte and decodes.
        ASSERT_EQ(TC_NetWorkBuffer::PACKET_COMPLETE, RemoteAsyncEventBuilder::parseRemoteEventPacket(buffer, packet));
        const ryn::EventPtr good = decode(packet);
        ASSERT_TRUE(good);
        EXPECT_EQ("000001.CS", good->getObject<algo::Quote>().symbol);
    }
}
