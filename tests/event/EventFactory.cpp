// The event factory: every registered id creates its own typed event of the right payload and
// kind, encodes and decodes through the factory, and unregistered ids give null handles.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "events/testing/EventCatalog.h"

namespace {

class EventFactoryTest : public ::testing::Test {
protected:
    // Fills the name tables, which getEventName, nameToId and the factory's log lines read.
    void SetUp() override { ryn::initEventNamesAndErrorMessages(); }
};

// Classifies an event by its dynamic type: a response part first, then a request part, else plain.
std::string kindOf(const ryn::Event& event) {
    if (dynamic_cast<const ryn::EVRsp*>(&event) != nullptr) return "response";
    if (dynamic_cast<const ryn::EVReq*>(&event) != nullptr) return "request";
    return "plain";
}

// What every registered id must satisfy; the basic events 4 and 5 count as plain rows of the
// table although they are the request and response bases.
template <int32_t Id>
void checkRegisteredEvent(const char* name, const std::string& kind) {
    using Registered = ryn::RegisteredEventType<Id>;
    // The same checks run for every registered id, so each failure is labelled with the event's
    // name.
    SCOPED_TRACE(name);
    ryn::EventPtr event = ryn::EventFactory::getInstance()->createObject(Id);
    ASSERT_TRUE(event);
    // The handle from createObject is the only reference to the new event.
    EXPECT_EQ(event->getRef(), 1);
    EXPECT_EQ(event->getEventId(), Id);
    EXPECT_EQ(event->getEventName(), name);
    EXPECT_EQ(ryn::EventFactory::getInstance()->nameToId(name), Id);
    // The object is of the id's own registered class, not only a Event of the right id.
    EXPECT_NE(dynamic_cast<typename Registered::type*>(event.get()), nullptr);
    EXPECT_NO_THROW(event->getObject<typename Registered::payload>());
    // A new event's header is the default header with eName set to its id.
    EXPECT_EQ(event->getEventInfo(), [] {
        ryn::EventInfo header;
        header.eName = Id;
        return header;
    }());
    if (Id != 4 && Id != 5) {
        EXPECT_EQ(kindOf(*event), kind);
    }

    // A body made by the event decodes into a fresh event of the same id.
    event->setTag("t");
    const std::vector<char> body = event->encode();
    ryn::EventPtr decoded = ryn::EventFactory::getInstance()->createObject(Id);
    decoded->decode(body.data(), body.size());
    EXPECT_EQ(decoded->getEventInfo(), event->getEventInfo());
    EXPECT_EQ(decoded->getReqId(), event->getReqId());
}

TEST_F(EventFactoryTest, EveryRegisteredIdCreatesItsTypedEvent) {
// The table macro expands to one call per registered row, with its id, name and kind.
#define KOLVEX3_CHECK_EVENT(id, name, kind) checkRegisteredEvent<id>(name, kind);
    KOLVEX3_FOR_EACH_REGISTERED_EVENT(KOLVEX3_CHECK_EVENT)
#undef KOLVEX3_CHECK_EVENT
}

TEST_F(EventFactoryTest, EveryEventOfTheTableWithAPayloadIsRegistered) {
    // 94 events: 44 plain, 23 requests, 27 responses. None waits for its record: the generator
    // stops the build on an event whose payload record is not described.
    int plain = 0, requests = 0, responses = 0;
    // Each comparison adds 1 or 0, so every row lands in exactly one of the three counts.
    auto count = [&](const std::string& kind) {
        plain += kind == "plain";
        requests += kind == "request";
        responses += kind == "response";
    };
#define KOLVEX3_COUNT_REGISTERED(id, name, kind) count(kind);
    KOLVEX3_FOR_EACH_REGISTERED_EVENT(KOLVEX3_COUNT_REGISTERED)
#undef KOLVEX3_COUNT_REGISTERED
    EXPECT_EQ(plain, 44);
    EXPECT_EQ(requests, 23);
    EXPECT_EQ(responses, 27);
}

TEST_F(EventFactoryTest, PayloadsSharedByTwoIdsGiveDistinctTypes) {
    ryn::EventPtr quote = ryn::createEvent(1504);
    ryn::EventPtr quoteResponse = ryn::createEvent(162);
    // Ids 1504 and 162 both carry a Quote, yet each has a class of its own, and neither event
    // casts to the other's.
    EXPECT_EQ(dynamic_cast<ryn::RegisteredEventType<162>::type*>(quote.get()), nullptr);
    EXPECT_EQ(dynamic_cast<ryn::RegisteredEventType<1504>::type*>(quoteResponse.get()), nullptr);
    // The response still gives its Quote payload through getObject.
    EXPECT_NO_THROW(quoteResponse->getObject<algo::Quote>());
}

TEST_F(EventFactoryTest, UnregisteredIdsLogAndGiveNullHandles) {
    const struct {
        int32_t id;
        const char* line;
    } cases[] = {{1, "EventFactory::createObject:EN_BASE, NULL"},
                 {99999, "EventFactory::createObject:99999, NULL"},
                 {160, "EventFactory::createObject:EN_QUOTE, NULL"}};
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        ryn::EventPtr event = ryn::EventFactory::getInstance()->createObject(c.id);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(event);
        EXPECT_NE(output.find("::ryn::EventFactory::createObject::"), std::string::npos) << output;
        // The line shows the id by name where one is registered (1, 160), and as a number
        // otherwise.
        EXPECT_NE(output.find(std::string("|") + c.line + "\n"), std::string::npos) << output;
    }
    // Without a tag or user id, createEvent hands the null handle on; with one it throws.
    EXPECT_FALSE(ryn::createEvent(99999));
    // A tag or user id must be set on the event, which dereferences the null handle and throws.
    EXPECT_THROW(ryn::createEvent(99999, "tag"), sdkzif::TC_AutoPtrNull_Exception);
    EXPECT_THROW(ryn::createEvent(99999, "", "user"), sdkzif::TC_AutoPtrNull_Exception);
    EXPECT_THROW(ryn::createReqEvent(99999, "", "", ""), sdkzif::TC_AutoPtrNull_Exception);
}

// A creator of another id's event, used to try replacing the creator of 1504.
sdkzif::TC_AutoPtr<ryn::Event> makeHeartBeat() { return ryn::createEvent(6); }

TEST_F(EventFactoryTest, ASecondRegistrationKeepsTheFirstCreator) {
    ryn::EventFactory& factory = *ryn::EventFactory::getInstance();
    // registerObject refuses an id already taken, returning false, and 1504 still makes its own
    // class.
    EXPECT_FALSE(factory.registerObject(1504, &makeHeartBeat));
    EXPECT_NE(dynamic_cast<ryn::RegisteredEventType<1504>::type*>(factory.createObject(1504).get()), nullptr);
}

TEST_F(EventFactoryTest, CreateEventSetsOnlyTheGivenHeaderTexts) {
    ryn::EventPtr bare = ryn::createEvent(1504);
    EXPECT_EQ(bare->getTag(), "");
    EXPECT_EQ(bare->getEventInfo().userId, "");

    ryn::EventPtr tagged = ryn::createEvent(1504, "tag1", "user1");
    EXPECT_EQ(tagged->getTag(), "tag1");
    EXPECT_EQ(tagged->getEventInfo().userId, "user1");
}

TEST_F(EventFactoryTest, CreateReqEventGivesEveryRequestAnId) {
    ryn::EventPtr given = ryn::createReqEvent(3200, "tag", "user", "R-1");
    EXPECT_EQ(given->getReqId(), "R-1");
    EXPECT_EQ(given->getTag(), "tag");

    // An empty request id is replaced by a generated one ending in 'V', and the next call
    // generates a different id.
    ryn::EventPtr generated = ryn::createReqEvent(3200, "", "", "");
    const std::string id = generated->getReqId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(id.back(), 'V');
    EXPECT_NE(ryn::createReqEvent(3200, "", "", "")->getReqId(), id);
}

TEST_F(EventFactoryTest, CreateReqEventRefusesAnEventWithoutRequestPart) {
    ::testing::internal::CaptureStdout();
    // Event 1504 has no request part: getObject prints the failure and throws runtime_error.
    EXPECT_THROW(ryn::createReqEvent(1504, "", "", "R"), std::runtime_error);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Event::getObject, event:EN_EXTERNAL_OUT_QUOTE,class:ev.EVReq, error:"),
              std::string::npos)
        << output;
}

}  // namespace
