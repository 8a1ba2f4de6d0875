// What the engine sends the strategy server of its own accord: the header of the send path, the
// custom message and its cut, the ready announcement, and the live queue watchdog's warnings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "event/EventFactory.h"
#include "event/EventNames.h"
#include "peers/EventPeer.h"
#include "records/algo/EVExternalMsg.h"
#include "records/algo/EVExternalReady.h"
#include "strategy/config/StaticConfigManager.h"
#include "support/RecordingStrategy.h"
#include "support/ScopedLogLevel.h"
#include "util/TC_Logger.h"

namespace kolvex3test::strategy_proxy_send_path {
namespace {

using namespace std::chrono_literals;
using ryn::StrategyProxy;

constexpr auto WAIT = 10s;
constexpr int32_t ATTACH_EVENT_ID = 7;
constexpr int32_t READY_EVENT_ID = 1002;
constexpr int32_t FILLER_EVENT_ID = 1505;
constexpr int32_t MARKER_EVENT_ID = 1503;

class StrategyProxySendPathTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const ScopedLogLevel quietLog{"ERROR"};

    void SetUp() override {
        ryn::initEventNamesAndErrorMessages();
        ryn::StaticConfigManager::getInstance()->user = "trader";
        engine = std::make_shared<RecordingStrategy>();
    }

    void connect(const std::string& instanceId) {
        ryn::StaticConfigManager::getInstance()->setInstanceId(instanceId);
        engine->initStrategyNet("trader", "127.0.0.1", peer.port());
        ASSERT_TRUE(peer.waitForEvent(ATTACH_EVENT_ID, WAIT));
    }

    // The events of the id the peer received, once `count` of them have arrived.
    std::vector<ryn::EventPtr> receivedOf(int32_t eventId, size_t count) {
        EXPECT_TRUE(peer.waitForEvent(eventId, WAIT, count)) << "event " << eventId;
        std::vector<ryn::EventPtr> events;
        for (const ryn::EventPtr& event : peer.receivedEvents()) {
            if (event->getEventId() == eventId) events.push_back(event);
        }
        return events;
    }

    void expectHeader(const ryn::EventPtr& event, const std::string& tag, const std::string& resName) {
        EXPECT_EQ(event->getEventInfo().userId, "trader");
        EXPECT_EQ(event->getEventInfo().tag, tag);
        EXPECT_EQ(event->getEventInfo().resName, resName);
    }

    // Fills the queue with `fillers` events without a handler, then a marker whose handler sends
    // the custom message "marker"; runs the loop until the peer has the marker (frames of one
    // connection arrive in order, so whatever the loop sent before it is there too) and gives the
    // texts of the custom messages the peer received.
    std::vector<std::string> customMessagesOfALongQueue(int32_t fillers, size_t expectedMessages) {
        engine->recordEventsOf(MARKER_EVENT_ID);
        engine->setOnEvent([this](const ryn::EventPtr&) { engine->sendCustomMsg("marker", 4); });
        for (int32_t index = 0; index < fillers; ++index) engine->onNetEvent(ryn::createEvent(FILLER_EVENT_ID));
        engine->onNetEvent(ryn::createEvent(MARKER_EVENT_ID));
        auto loop = std::async(std::launch::async, [this] { return engine->waitForShutdown(); });
        const auto messages = receivedOf(StrategyProxy::CUSTOM_MESSAGE_EVENT_ID, expectedMessages);
        engine->terminate(0);
        EXPECT_EQ(loop.wait_for(WAIT), std::future_status::ready);
        std::vector<std::string> texts;
        for (const ryn::EventPtr& message : messages) texts.push_back(message->getObject<algo::EVExternalMsg>().msg);
        return texts;
    }

    EventPeer peer;
    std::shared_ptr<RecordingStrategy> engine;
};

TEST_F(StrategyProxySendPathTest, CustomMessagesOfUpTo1000BytesGoWholeLongerOnesAreCut) {
    connect("SENDPATHBI");
    const std::string whole(1000, 'a');
    const std::string longer = std::string(1000, 'b') + "c";
    engine->sendCustomMsg(whole, StrategyProxy::CUSTOM_MESSAGE_NOTICE);
    engine->sendCustomMsg(longer, StrategyProxy::CUSTOM_MESSAGE_WARNING);
    const auto messages = receivedOf(StrategyProxy::CUSTOM_MESSAGE_EVENT_ID, 2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]->getObject<algo::EVExternalMsg>().msg, whole);
    EXPECT_EQ(messages[0]->getObject<algo::EVExternalMsg>().type, 4);
    EXPECT_EQ(messages[1]->getObject<algo::EVExternalMsg>().msg, std::string(999, 'b') + "...");
    EXPECT_EQ(messages[1]->getObject<algo::EVExternalMsg>().type, 2);
    expectHeader(messages[0], "SENDPATHBI", "SENDPATHBI");
}

TEST_F(StrategyProxySendPathTest, ALiveRunSendsAnEmptyResourceName) {
    connect("SENDPATHSR");
    engine->sendCustomMsg("hello", StrategyProxy::CUSTOM_MESSAGE_NOTICE);
    const auto messages = receivedOf(StrategyProxy::CUSTOM_MESSAGE_EVENT_ID, 1);
    ASSERT_EQ(messages.size(), 1u);
    expectHeader(messages[0], "SENDPATHSR", "");
}

TEST_F(StrategyProxySendPathTest, TheReadyEventAnnouncesTheFirstAddressBesidesLoopbackAndAny) {
    connect("SENDPATHBI");
    engine->setLocalAddressLookup([] { return std::vector<std::string>{"127.0.0.1", "0.0.0.0", "10.1.2.3", "10.9.9.9"}; });
    engine->sendExternalReady();
    engine->setLocalAddressLookup([] { return std::vector<std::string>{"127.0.0.1"}; });
    engine->sendExternalReady();
    const auto ready = receivedOf(READY_EVENT_ID, 2);
    ASSERT_EQ(ready.size(), 2u);
    const auto& first = ready[0]->getObject<algo::EVExternalReady>();
    EXPECT_EQ(first.pid, static_cast<int64_t>(::getpid()));
    EXPECT_EQ(first.msg, "system ready");
    EXPECT_EQ(first.localIp, "10.1.2.3");
    EXPECT_EQ(ready[1]->getObject<algo::EVExternalReady>().localIp, "");
    expectHeader(ready[0], "SENDPATHBI", "SENDPATHBI");
}

TEST_F(StrategyProxySendPathTest, ALiveLoopWarnsOnceWhen2000EventsWait) {
    connect("WATCHDOGSR");
    EXPECT_EQ(customMessagesOfALongQueue(2000, 2),
              (std::vector<std::string>{"strategy queue size exceeding the limit!current queue size=2000",
                                        "marker"}));
}

TEST_F(StrategyProxySendPathTest, ABackTestLoopNeverWarns) {
    connect("WATCHDOGBI");
    EXPECT_EQ(customMessagesOfALongQueue(2500, 1), (std::vector<std::string>{"marker"}));
}

}  // namespace
}  // namespace kolvex3test::strategy_proxy_send_path
