// The event body: golden byte layouts of a plain and a request event, the blocks that are always
// written, the rules for empty blocks, and the bodies that decoding refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/TteException.h"
#include "event/EventFactory.h"
#include "events/RegisteredEvents.h"
#include "support/RecordBytes.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::hexOf;

std::string bodyHex(const ryn::EventPtr& event) { return hexOf(event->encode()); }

void decodeHex(const ryn::EventPtr& event, const std::string& hex) {
    const std::vector<char> body = bytesOfHex(hex);
    event->decode(body.data(), body.size());
}

TEST(EventBody, PlainEventWithEmptyPayload) {
    // Id 1009 as a 16-bit integer, a 3-byte header block holding eName, an empty payload block.
    ryn::EventPtr event = ryn::createEvent(1009);
    EXPECT_EQ(bodyHex(event), "01 03 F1 1D 00 00 03 01 03 F1 2D 00 0C");

    ryn::EventPtr decoded = ryn::createEvent(1009);
    decodeHex(decoded, "01 03 F1 1D 00 00 03 01 03 F1 2D 00 0C");
    EXPECT_EQ(decoded->getEventId(), 1009);
    EXPECT_EQ(decoded->getObject<ryn::EVEmpty>().text, "");
}

TEST(EventBody, RequestEventNestsTheRequestPartInTheBasePart) {
    // The layout of the request body with a small payload P (here a QuoteId of symbol "X").
    ryn::EventPtr event = ryn::createReqEvent(161, "", "", "A1");
    event->getObject<algo::QuoteId>().symbol = "X";
    const std::string expected =
        "01 00 A1 1D 00 00 12 "                      // tag 0: 161; tag 1: 18 bytes of nested body
        "01 00 A1 1D 00 00 03 01 00 A1 "             // nested id, nested header block
        "2D 00 00 04 06 02 41 31 "                   // nested EVReq block: reqId "A1"
        "2D 00 00 03 06 01 58";                      // payload block: symbol "X"
    EXPECT_EQ(bodyHex(event), expected);

    ryn::EventPtr decoded = ryn::createEvent(161);
    decodeHex(decoded, expected);
    EXPECT_EQ(decoded->getReqId(), "A1");
    EXPECT_EQ(decoded->getObject<algo::QuoteId>().symbol, "X");
}

#if __has_include("records/algo/FuturePositionReq.h")
TEST(EventBody, LayoutOfFuturePositionRequest) {
    ryn::EventPtr event = ryn::createReqEvent(3415, "", "", "A1");
    event->getObject<algo::FuturePositionReq>().date = 20240102;  // P = 02 01 34 D6 E6, p = 5
    EXPECT_EQ(bodyHex(event),
              "01 0D 57 1D 00 00 12 01 0D 57 1D 00 00 03 01 0D 57 2D 00 00 04 06 02 41 31 "
              "2D 00 00 05 02 01 34 D6 E6");
    EXPECT_EQ(event->encode().size(), 29u + 5u);
}
#endif

TEST(EventBody, ResponseRoundTrip) {
    ryn::EventPtr event = ryn::createEvent(162);
    auto& response = event->getObject<ryn::EVRsp>();
    response.reqId = "20240102-093015-042-001V";
    response.ret = 9998;
    response.msg = "invalid";
    event->getObject<algo::Quote>().symbol = "600000.CS";
    event->setTag("tag");
    event->setResName("res");
    event->setSendTime(1704159015042);

    ryn::EventPtr decoded = ryn::createEvent(162);
    const std::vector<char> body = event->encode();
    decoded->decode(body.data(), body.size());
    EXPECT_EQ(decoded->getReqId(), "20240102-093015-042-001V");
    EXPECT_EQ(decoded->getRspRet(), 9998);
    EXPECT_EQ(decoded->getRspMsg(), "invalid");
    EXPECT_EQ(decoded->getObject<algo::Quote>().symbol, "600000.CS");
    EXPECT_EQ(decoded->getEventInfo(), event->getEventInfo());
}

TEST(EventBody, FalseFlagsAddOneHeadByte) {
    ryn::EventPtr attach = ryn::createEvent(7);
    EXPECT_EQ(hexOf(ryn::EventBody::encodeRecord(attach->getObject<ryn::EVAttach>())), "");
    attach->getObject<ryn::EVAttach>().attach = false;
    EXPECT_EQ(hexOf(ryn::EventBody::encodeRecord(attach->getObject<ryn::EVAttach>())), "1C");

    ryn::EventPtr subscribe = ryn::createEvent(2);
    subscribe->getObject<ryn::EVSubscribe>().subscribe = false;
    EXPECT_EQ(hexOf(ryn::EventBody::encodeRecord(subscribe->getObject<ryn::EVSubscribe>())), "2C");

    ryn::EventPtr decoded = ryn::createEvent(2);
    const std::vector<char> body = subscribe->encode();
    decoded->decode(body.data(), body.size());
    EXPECT_FALSE(decoded->getObject<ryn::EVSubscribe>().subscribe);
}

TEST(EventBody, EmptyBlocksLeaveTheRecordsAsTheyWere) {
    // Payload block empty: the quote keeps what it held.
    ryn::EventPtr quote = ryn::createEvent(1504);
    quote->getObject<algo::Quote>().symbol = "kept";
    decodeHex(quote, "01 05 E0 1D 00 00 03 01 05 E0 2D 00 0C");
    EXPECT_EQ(quote->getObject<algo::Quote>().symbol, "kept");

    // Nested request block empty: the request id stays.
    ryn::EventPtr request = ryn::createReqEvent(161, "", "", "kept");
    decodeHex(request, "01 00 A1 1D 00 00 0D 01 00 A1 1D 00 00 03 01 00 A1 2D 00 0C 2D 00 0C");
    EXPECT_EQ(request->getReqId(), "kept");
}

// An empty payload block is not decoded: a record with required fields keeps its defaults, with
// no check of the required tags.
TEST(EventBody, AnEmptyPayloadGivesTheDefaultsOfARecordWithRequiredFields) {
    ryn::EventPtr update = ryn::createEvent(1510);
    EXPECT_NO_THROW(decodeHex(update, "01 05 E6 1D 00 00 03 01 05 E6 2D 00 0C"));
    EXPECT_EQ(update->getObject<algo::OrderUpdate>(), algo::OrderUpdate());

    ryn::EventPtr amend = ryn::createEvent(2047);
    EXPECT_NO_THROW(
        decodeHex(amend, "01 07 FF 1D 00 00 12 01 07 FF 1D 00 00 03 01 07 FF 2D 00 00 04 06 02 41 31 2D 00 0C"));
    EXPECT_EQ(amend->getReqId(), "A1");
    EXPECT_EQ(amend->getObject<algo::BackTestInstanceAmendReq>(), algo::BackTestInstanceAmendReq());
}

TEST(EventBody, DecodingRefusesMalformedBodies) {
    const struct {
        int32_t id;
        const char* hex;
        const char* why;
    } cases[] = {
        {1009, "01 03 F1 1D 00 00 03 01 03 F1", "no tag 2"},
        {1009, "1D 00 00 03 01 03 F1 2D 00 0C", "no tag 0"},
        {1009, "01 03 F1 2D 00 0C", "no tag 1"},
        {1009, "01 03 F1 1D 00 00 09 01 03 F1", "block longer than the body"},
        {161, "01 00 A1 1D 00 0C 2D 00 0C", "request with an empty base part (no nested tag 0)"},
    };
    for (const auto& c : cases) {
        ryn::EventPtr event = ryn::createEvent(c.id);
        EXPECT_THROW(decodeHex(event, c.hex), sdkzif::TteDecodeException) << c.why;
    }
}

// Each field is decoded before the next is read: the first wrong field raises its own failure,
// and a failure after the header block leaves the header as decoded (its tag "T" here).
TEST(EventBody, FieldsDecodeInTagOrder) {
    const struct {
        int32_t id;
        const char* hex;
        const char* why;
    } keepTheHeader[] = {
        {1009, "01 03 F1 1D 00 00 06 01 03 F1 16 01 54", "no tag 2"},
        {1009, "01 03 F1 1D 00 00 06 01 03 F1 16 01 54 2D 00 00 02 06 05", "payload string beyond its block"},
        {161, "01 00 A1 1D 00 00 0D 01 00 A1 1D 00 00 06 01 00 A1 16 01 54 2D 00 0C", "no nested tag 2"},
        {161, "01 00 A1 1D 00 00 10 01 00 A1 1D 00 00 06 01 00 A1 16 01 54 2D 00 0C", "no outer tag 2"},
    };
    for (const auto& c : keepTheHeader) {
        ryn::EventPtr event = ryn::createEvent(c.id);
        EXPECT_THROW(decodeHex(event, c.hex), sdkzif::TteDecodeException) << c.why;
        EXPECT_EQ(event->getTag(), "T") << c.why;
    }

    // A header block whose eName is a text, and no tag 2 after it: the header's failure comes
    // first, not the missing tag's.
    const struct {
        int32_t id;
        const char* hex;
    } headerFailsFirst[] = {
        {1009, "01 03 F1 1D 00 00 02 06 00"},
        {161, "01 00 A1 1D 00 00 09 01 00 A1 1D 00 00 02 06 00"},
    };
    for (const auto& c : headerFailsFirst) {
        ryn::EventPtr event = ryn::createEvent(c.id);
        EXPECT_THROW(decodeHex(event, c.hex), sdkzif::TteDecodeMismatch) << c.hex;
    }
}

TEST(EventBody, DecodingRefusesTheBodyOfAnotherEvent) {
    const struct {
        const char* hex;
        const char* why;
    } cases[] = {
        {"01 05 E0 1D 00 00 03 01 03 F1 2D 00 0C", "tag 0 says 1504, the header 1009"},
        {"01 03 F1 1D 00 00 03 01 05 E0 2D 00 0C", "tag 0 says 1009, the header 1504"},
        {"01 05 E0 1D 00 00 03 01 05 E0 2D 00 0C", "both say 1504"},
        {"01 03 F1 1D 00 0C 2D 00 0C", "empty header block: eName falls back to 1"},
    };
    for (const auto& c : cases) {
        ryn::EventPtr event = ryn::createEvent(1009);
        EXPECT_THROW(decodeHex(event, c.hex), sdkzif::TteDecodeInvalidValue) << c.why;
    }
}

}  // namespace
