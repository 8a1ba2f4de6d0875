// Event names before the extended table is installed (the installation lasts for the rest of the
// process).
#include <gtest/gtest.h>

#include "event/EventFactory.h"
#include "records/ryn/EVRsp.h"

namespace {

// CTest runs each case in a process of its own; with every case of the binary in one process,
// an earlier test may have installed the table, and there is no "before" left to look at.
class EventNamesBeforeInstall : public ::testing::Test {
protected:
    void SetUp() override {
        if (ryn::EventFactory::getInstance()->idToName(160) != "160") {
            GTEST_SKIP() << "the extended table is installed in this process already";
        }
    }
};

TEST_F(EventNamesBeforeInstall, OnlyTheBaseTableAnswers) {
    ryn::EventFactory& factory = *ryn::EventFactory::getInstance();
    EXPECT_EQ(factory.idToName(5), "EN_RSP");
    EXPECT_EQ(factory.idToName(160), "160");
    EXPECT_EQ(factory.nameToId("EN_BASE_EVENT_END"), 99);
    EXPECT_EQ(factory.nameToId("EN_TEST_DEMO"), 0);
    EXPECT_EQ(factory.nameToId("EN_QUOTE"), 0);
}

TEST_F(EventNamesBeforeInstall, AFailedAccessNamesTheEventByItsNumber) {
    ryn::EventPtr quote = ryn::createEvent(1504);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(quote->getObject<ryn::EVRsp>(), std::runtime_error);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Event::getObject, event:1504,class:ev.EVRsp"), std::string::npos) << output;
}

}  // namespace
