// Typed access to an event's record: references into the event, copies in, and failures that are
// logged (unless the level is below ERROR) and rethrown with the same text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "events/RegisteredEvents.h"

namespace {

// SetUp sets DEBUG so that access failures reach the log. TearDown restores DEBUG because the log
// level is global, and the "NONE" test below would otherwise silence the tests run after it.
class EventObjectAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ryn::initEventNamesAndErrorMessages();
        sdkzif::globalLogger().setLogLevel("DEBUG");
    }
    void TearDown() override { sdkzif::globalLogger().setLogLevel("DEBUG"); }
};

// Ids 1504 and 162 hold an algo::Quote, and 2005 and 3201 hold an EVRsp. A write through one
// getObject call that is visible to a later call shows that getObject returns a reference to the
// stored record. getRspRet reads the same ret field.
TEST_F(EventObjectAccessTest, GetObjectIsAReferenceIntoTheEvent) {
    for (int32_t id : {1504, 162}) {
        ryn::EventPtr event = ryn::createEvent(id);
        event->getObject<algo::Quote>().last = 10.5;
        EXPECT_EQ(event->getObject<algo::Quote>().last, 10.5) << id;
    }
    for (int32_t id : {2005, 3201}) {
        ryn::EventPtr event = ryn::createEvent(id);
        event->getObject<ryn::EVRsp>().ret = 3;
        EXPECT_EQ(event->getRspRet(), 3) << id;
    }
}

// Besides full equality, precision is checked on its own, so the stored KBar must carry precision
// 2 as well as symbol and close.
TEST_F(EventObjectAccessTest, SetObjectCopiesEveryFieldAndThePrecision) {
    algo::KBar bar;
    bar.symbol = "IF2401.CF";
    bar.close = 3500.2;
    bar.precision = 2;
    ryn::EventPtr event = ryn::createEvent(3202);
    event->setObject(bar);
    const algo::KBar& stored = event->getObject<algo::KBar>();
    EXPECT_EQ(stored, bar);
    EXPECT_EQ(stored.precision, 2);
}

// Asking event 1504 for the wrong type throws a runtime_error whose text equals bad_cast's. The
// log holds a "::ryn::Event::getObject::" tag and a line naming the event by its installed name
// and the class as "ev.EVRsp", ending in that same text and a newline.
TEST_F(EventObjectAccessTest, AFailedGetObjectIsLoggedAndRethrown) {
    ryn::EventPtr quote = ryn::createEvent(1504);
    ::testing::internal::CaptureStdout();
    std::string what;
    try {
        quote->getObject<ryn::EVRsp>();
    } catch (const std::runtime_error& error) {
        what = error.what();
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(what, std::bad_cast().what());
    EXPECT_NE(output.find("::ryn::Event::getObject::"), std::string::npos) << output;
    const std::string line = "|Event::getObject, event:EN_EXTERNAL_OUT_QUOTE,class:ev.EVRsp, error:" + what;
    EXPECT_NE(output.find(line + "\n"), std::string::npos)
        << output;
}

// The event first holds a Quote marked "kept". Storing a KBar into it throws and logs under
// setObject, and the Quote afterwards still has symbol "kept".
TEST_F(EventObjectAccessTest, AFailedSetObjectChangesNothing) {
    ryn::EventPtr quote = ryn::createEvent(1504);
    quote->getObject<algo::Quote>().symbol = "kept";
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(quote->setObject(algo::KBar()), std::runtime_error);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(quote->getObject<algo::Quote>().symbol, "kept");
    EXPECT_NE(output.find("::ryn::Event::setObject::"), std::string::npos) << output;
    EXPECT_NE(output.find("|Event::setObject, event:EN_EXTERNAL_OUT_QUOTE,class:algo.KBar, error:"),
              std::string::npos)
        << output;
}

// EVSubscribe still shows up in the log as "ev.EVSubscribe".
TEST_F(EventObjectAccessTest, RecordsWithoutStaticNameUseTheirClassNameText) {
    ryn::EventPtr quote = ryn::createEvent(1504);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(quote->getObject<ryn::EVSubscribe>(), std::runtime_error);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find(",class:ev.EVSubscribe, error:"), std::string::npos) << output;
}

// At level "NONE" the capture stays empty, yet the wrong-type access still throws.
TEST_F(EventObjectAccessTest, BelowErrorLevelNothingIsLoggedButTheFailureStillThrows) {
    sdkzif::globalLogger().setLogLevel("NONE");
    ryn::EventPtr quote = ryn::createEvent(1504);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(quote->getObject<algo::KBar>(), std::runtime_error);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
