// The event base: its header, its text form, the request and response accessors, and null handles.
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "events/RegisteredEvents.h"
#include "util/TC_AutoPtrNull_Exception.h"
#include "util/TC_Json.h"
#include "util/JsonValueObj.h"

namespace {

class EventTest : public ::testing::Test {
protected:
    // Fills the name and message tables, which toString needs to show an id by its name.
    void SetUp() override { ryn::initEventNamesAndErrorMessages(); }
};

TEST_F(EventTest, FreshHeaderEncodesToNothingAndDecodesBackToDefaults) {
    ryn::Event event("");
    // A fresh event's id is 1 even before any decode.
    EXPECT_EQ(event.getEventId(), 1);
    // Every header field sits at its default, and defaults are not written, so the header is
    // empty.
    EXPECT_TRUE(event.encode().empty());

    ryn::Event filled("t");
    filled.setUserId("u");
    filled.setSendTime(1704159015042);
    const std::vector<char> header = filled.encode();
    EXPECT_FALSE(header.empty());
    // A zero-length header resets every field, eName included.
    filled.decode(header.data(), 0);
    EXPECT_EQ(filled.getEventInfo(), ryn::EventInfo());
}

TEST_F(EventTest, HeaderFieldsAtTheirDefaultsAreLeftOut) {
    ryn::Event event("");
    event.setSendTime(0);
    EXPECT_TRUE(event.encode().empty());
    event.setSendTime(300);  // narrowest form: 16-bit integer at tag 5
    std::vector<char> bytes = event.encode();
    // After the head byte, 0x01 0x2C is 300 written big-endian in two bytes.
    EXPECT_EQ(bytes, (std::vector<char>{0x51, 0x01, 0x2C}));

    ryn::Event decoded("");
    decoded.decode(bytes.data(), bytes.size());
    EXPECT_EQ(decoded.getEventInfo().sendTime, 300);
    // The bytes held no eName, so the id stays at its default of 1.
    EXPECT_EQ(decoded.getEventId(), 1);
}

TEST_F(EventTest, ToStringIsTheNameFollowedByTheHeaderJson) {
    ryn::EventPtr event = ryn::createEvent(1009, "tag1", "user1");
    event->setResName("res1");
    const std::string text = event->toString();
    const std::string name = "EN_EXTERNAL_IN_FOCUS_SYMBOL_END";
    // The registered name of id 1009 comes first, with the JSON right after it and no separator.
    ASSERT_EQ(text.compare(0, name.size(), name), 0) << text;
    using ObjectPtr = sdkzif::TC_AutoPtr<sdkzif::JsonValueObj>;
    ObjectPtr object = ObjectPtr::dynamicCast(sdkzif::TC_Json::parse(text.substr(name.size())));
    ASSERT_TRUE(object) << text;
    EXPECT_EQ(sdkzif::TC_Json::serialize(object->value["eName"]), "1009");
    EXPECT_EQ(sdkzif::TC_Json::serialize(object->value["tag"]), "\"tag1\"");
    EXPECT_EQ(sdkzif::TC_Json::serialize(object->value["prior"]), "0");
    EXPECT_EQ(sdkzif::TC_Json::serialize(object->value["userId"]), "\"user1\"");
    EXPECT_EQ(sdkzif::TC_Json::serialize(object->value["resName"]), "\"res1\"");
    EXPECT_EQ(sdkzif::TC_Json::serialize(object->value["sendTime"]), "0");
    // Unlike encode, the text form writes all six header fields, defaults included.
    EXPECT_EQ(object->value.size(), 6u);
}

TEST_F(EventTest, ToStringOfAnUnnamedIdShowsTheNumber) {
    ryn::Event event("");
    // 0x3039 is 12345, an id with no registered name, so toString shows the number instead.
    event.decode("\x01\x30\x39", 3);  // eName 12345
    EXPECT_EQ(event.toString().substr(0, 6), "12345{");
}

TEST_F(EventTest, RequestAndResponseAccessors) {
    ryn::EventPtr plain = ryn::createEvent(1504);
    EXPECT_EQ(plain->getReqId(), "");
    EXPECT_FALSE(plain->isReqOrRsp());
    // The response accessors throw bad_cast on an event that has no response part.
    EXPECT_THROW(plain->getRspRet(), std::bad_cast);
    EXPECT_THROW(plain->getRspMsg(), std::bad_cast);

    ryn::EventPtr request = ryn::createReqEvent(3200, "", "", "R1");
    EXPECT_EQ(request->getReqId(), "R1");
    EXPECT_TRUE(request->isReqOrRsp());
    EXPECT_THROW(request->getRspRet(), std::bad_cast);

    ryn::EventPtr response = ryn::createEvent(3201);
    // Filling the response part through getObject is what makes getReqId, getRspRet and getRspMsg
    // answer.
    response->getObject<ryn::EVRsp>().reqId = "R1";
    response->getObject<ryn::EVRsp>().ret = 7;
    response->getObject<ryn::EVRsp>().msg = "m";
    EXPECT_EQ(response->getReqId(), "R1");
    EXPECT_TRUE(response->isReqOrRsp());
    EXPECT_EQ(response->getRspRet(), 7);
    EXPECT_EQ(response->getRspMsg(), "m");

    // The basic events 4 and 5 are a request and a response themselves.
    EXPECT_TRUE(ryn::createEvent(4)->isReqOrRsp());
    EXPECT_EQ(ryn::createEvent(5)->getRspRet(), 0);
}

TEST_F(EventTest, DereferencingANullHandleThrows) {
    // Id 99999 is not registered, so the factory hands back a null handle.
    ryn::EventPtr none = ryn::createEvent(99999);
    ASSERT_FALSE(none);
    try {
        none->getEventId();
        FAIL() << "no exception";
    } catch (const sdkzif::TC_AutoPtrNull_Exception& error) {
        // The exception's text names the type the handle was meant to hold.
        EXPECT_EQ(std::string(error.what()), "autoptr null handle error![ryn::Event]");
    }
}

}  // namespace
