// Group-mode limits and flags, the focus limit, and position targets: the focus-or-held check,
// instruction ids, and what goes on the wire.
#include <gtest/gtest.h>

#include <cstdio>

#include <chrono>
#include <functional>
#include <limits>

#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "peers/EventPeer.h"
#include "peers/FixtureData.h"
#include "records/algo/OrderCancelInstruction.h"
#include "records/algo/PositionInstruction.h"
#include "records/algo/PositionPercentInstruction.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/LoggedOutput.h"
#include "support/RecordBytes.h"
#include "support/RecordingStrategy.h"

namespace kolvex3test {
namespace {

using namespace std::chrono_literals;

// The payloads of the events of one id that the peer received, in order.
template <typename Record>
std::vector<Record> sentRecords(const EventPeer& peer, int32_t eventId) {
    std::vector<Record> records;
    for (const ryn::EventPtr& event : peer.receivedEvents()) {
        if (event->getEventId() == eventId) records.push_back(event->getObject<Record>());
    }
    return records;
}

// A short string field (type 6) of the tag written out: head, length, bytes.
std::string shortStringHex(int32_t tag, const std::string& text) {
    char headAndLength[8];
    std::snprintf(headAndLength, sizeof headAndLength, "%02X %02X", static_cast<unsigned>(tag * 16 + 6),
                  static_cast<unsigned>(text.size()));
    return std::string(headAndLength) + " " + ryn::test::hexOf(std::vector<char>(text.begin(), text.end()));
}

class StrategyProxyGroupsAndTargetsTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    void SetUp() override {
        config = ryn::StaticConfigManager::getInstance();
        config->user = "trader";
        config->setInstanceId("GROUPSBI");
        ryn::DataManager::resetInstance();
        engine = std::make_shared<RecordingStrategy>();
    }

    std::shared_ptr<ryn::StaticConfigManager> config;
    std::shared_ptr<RecordingStrategy> engine;
};

TEST_F(StrategyProxyGroupsAndTargetsTest, TheGroupTimeoutMayBeTwoThirdsOfTheMatchInterval) {
    struct Case {
        int64_t matchSeconds;
        int64_t maximumMs;
    };
    for (const Case& limit : {Case{60, 40000}, Case{300, 200000}, Case{900, 600000}, Case{1800, 1200000},
                              Case{3600, 2400000}, Case{86400, 57600000}}) {
        config->setMatchInterval(limit.matchSeconds);
        EXPECT_NO_THROW(engine->setGroupMode("a", static_cast<uint32_t>(limit.maximumMs), true, false));
        try {
            engine->setGroupMode("a", static_cast<uint32_t>(limit.maximumMs + 1), true, false);
            ADD_FAILURE() << "no exception for " << limit.matchSeconds;
        } catch (const ryn::StrategyException& error) {
            EXPECT_EQ(std::string(error.what()), "The timeout time is too long ! Max is " + std::to_string(limit.maximumMs));
        }
    }
}

TEST_F(StrategyProxyGroupsAndTargetsTest, TickMatchingIgnoresGroupModes) {
    config->setMatchInterval(0);
    EXPECT_NO_THROW(engine->setGroupMode("a", 99999999, true, true));
    EXPECT_FALSE(engine->isGroupModeOnly());
    EXPECT_FALSE(engine->isSingleModeOnly());
}

TEST_F(StrategyProxyGroupsAndTargetsTest, TheModeFlagsFollowEveryAnalyzer) {
    config->setMatchInterval(60);
    engine->setGroupMode("a", 10000, true, true);
    engine->setGroupMode("b", 10000, false, false);
    EXPECT_FALSE(engine->isGroupModeOnly());
    EXPECT_FALSE(engine->isSingleModeOnly());
    engine->setGroupMode("b", 10000, true, true);
    EXPECT_TRUE(engine->isGroupModeOnly());
    engine->setGroupMode("a", 10000, false, false);
    engine->setGroupMode("b", 10000, false, true);
    EXPECT_TRUE(engine->isSingleModeOnly());
}

TEST_F(StrategyProxyGroupsAndTargetsTest, AFocusSetMayHoldUpToTheUsersLimit) {
    std::set<std::string> symbols;
    for (int32_t index = 0; index < 100; ++index) symbols.insert("S" + std::to_string(1000 + index) + ".CS");
    EXPECT_NO_THROW(engine->setFocusSymbol("a", symbols));
    symbols.insert("S9999.CS");
    try {
        engine->setFocusSymbol("a", symbols);
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "Strategy focus symbols exceed limited! eno=336limit is 100");
    }
}

// The server keeps the symbol-pool request unanswered: after its 10 s the request fails with the
// time-out's code, the failure is logged and the caller's reply is left as it was.
TEST_F(StrategyProxyGroupsAndTargetsTest, AnUnansweredSymbolPoolRequestIsLoggedAndLeavesTheReply) {
    EventPeer peer;
    peer.script(685, EventPeer::Script::neverReply());
    engine->initStrategyNet("trader", "127.0.0.1", peer.port());
    ASSERT_TRUE(peer.waitForEvent(7, 10s));
    algo::StrategyDataSetRsp reply;
    reply.markets = {"untouched"};
    int32_t code = 0;
    const std::string output = outputWhileLogging(
        "ERROR", [&] { code = engine->setStrategyData({"000300.SET"}, {"600000.CS"}, reply); });
    EXPECT_EQ(code, 9999);
    EXPECT_NE(output.find("add symbol pool failed! GROUPSBI | ret = 9999, desc: " + ryn::errorCodeToMsg(9999) + "\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(reply.markets, std::vector<std::string>{"untouched"});
    EXPECT_TRUE(reply.symbols.empty());
}

TEST_F(StrategyProxyGroupsAndTargetsTest, TargetsGoOnlyForFocusedOrHeldSymbolsWithFreshIds) {
    FixtureData::standard().loadStores();
    EventPeer peer;
    engine->initStrategyNet("trader", "127.0.0.1", peer.port());
    ASSERT_TRUE(peer.waitForEvent(7, 10s));
    try {
        engine->targetPosition("600000.CS", 100, 0, 1, 4, "", "", 0);
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "symbol not focus and position: '600000.CS'");
    }
    ryn::DataManager::getInstance()->setFocusSymbols("a", {"600000.CS"});
    const std::string first = engine->targetPosition("600000.CS", 300, 0, 1, 4, "why", "a", 0);
    const std::string second = engine->targetPosition("600000.CS", 200, 10.5, 2, 1, "", "", 3);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.substr(first.size() - 3), "EOI");
    ASSERT_TRUE(peer.waitForEvent(1004, 10s, 2));
    std::vector<algo::PositionInstruction> sent;
    for (const ryn::EventPtr& event : peer.receivedEvents()) {
        if (event->getEventId() == 1004) sent.push_back(event->getObject<algo::PositionInstruction>());
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, first);
    EXPECT_EQ(sent[0].kind, 1);
    EXPECT_EQ(sent[0].qty, 300);
    EXPECT_EQ(sent[0].tif, 4);
    EXPECT_EQ(sent[0].remark, "why");
    EXPECT_EQ(sent[1].side, 2);
    EXPECT_EQ(sent[1].price, 10.5);
    EXPECT_EQ(sent[1].mode, 3);
    // A cancel needs no focus.
    engine->cancelOrder("000001.CS", 1, "", "");
    EXPECT_TRUE(peer.waitForEvent(1013, 10s));
}

// A quantity, percent or price that is not a finite number is refused before anything is sent;
// negative targets and the short side go out as before. The valid target sent last arrives
// alone: a refused one sent before it would have arrived first on the same connection.
TEST_F(StrategyProxyGroupsAndTargetsTest, NonFiniteOrderNumbersAreRefusedAndNothingIsSent) {
    FixtureData::standard().loadStores();
    EventPeer peer;
    engine->initStrategyNet("trader", "127.0.0.1", peer.port());
    ASSERT_TRUE(peer.waitForEvent(7, 10s));
    ryn::DataManager::getInstance()->setFocusSymbols("a", {"600000.CS"});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::function<void()> order;
        const char* text;
    };
    const Case cases[] = {
        {[&] { engine->targetPosition("600000.CS", nan, 0, 1, 0, "", "", 0); },
         "order qty must be a finite number, not nan"},
        {[&] { engine->targetPosition("600000.CS", inf, 0, 1, 0, "", "", 0); },
         "order qty must be a finite number, not inf"},
        {[&] { engine->targetPosition("600000.CS", -inf, 0, 2, 0, "", "", 0); },
         "order qty must be a finite number, not -inf"},
        {[&] { engine->targetPosition("600000.CS", 100, nan, 1, 0, "", "", 0); },
         "order price must be a finite number, not nan"},
        {[&] { engine->targetPosition("600000.CS", 100, -inf, 1, 0, "", "", 0); },
         "order price must be a finite number, not -inf"},
        {[&] { engine->targetPercent("600000.CS", nan, 0, 1, 0, "", ""); },
         "order percent must be a finite number, not nan"},
        {[&] { engine->targetPercent("600000.CS", 0.5, inf, 1, 0, "", ""); },
         "order price must be a finite number, not inf"},
        {[&] { engine->setAlgoOrder(0, "600000.CS", nan, 1); },
         "order qty must be a finite number, not nan"},
    };
    for (const Case& refused : cases) {
        try {
            refused.order();
            ADD_FAILURE() << "no exception for: " << refused.text;
        } catch (const ryn::StrategyException& error) {
            EXPECT_STREQ(error.what(), refused.text);
        }
    }
    const std::string id = engine->targetPosition("600000.CS", -100, 9.5, 2, 0, "", "", 0);
    engine->targetPercent("600000.CS", -0.25, 0, 2, 0, "", "");
    ASSERT_TRUE(peer.waitForEvent(1014, 10s));
    const auto targets = sentRecords<algo::PositionInstruction>(peer, 1004);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].id, id);
    EXPECT_EQ(targets[0].qty, -100);
    EXPECT_EQ(targets[0].side, 2);
    const auto percents = sentRecords<algo::PositionPercentInstruction>(peer, 1014);
    ASSERT_EQ(percents.size(), 1u);
    EXPECT_EQ(percents[0].percent, -0.25);
}

// The bytes of a target without price, remark, strategy name or order flag, written out by hand:
// tags 1 to 4 and 9 always, the instruction id (tag 7) because it is set, nothing else.
TEST_F(StrategyProxyGroupsAndTargetsTest, ATargetWithoutOptionalValuesHasTheseBytes) {
    FixtureData::standard().loadStores();
    EventPeer peer;
    engine->initStrategyNet("trader", "127.0.0.1", peer.port());
    ASSERT_TRUE(peer.waitForEvent(7, 10s));
    ryn::DataManager::getInstance()->setFocusSymbols("a", {"600000.CS"});
    const std::string id = engine->targetPosition("600000.CS", 300, 0, 1, 0, "", "", 0);
    ASSERT_TRUE(peer.waitForEvent(1004, 10s));
    algo::PositionInstruction sent;
    for (const ryn::EventPtr& event : peer.receivedEvents()) {
        if (event->getEventId() == 1004) sent = event->getObject<algo::PositionInstruction>();
    }
    ASSERT_LT(id.size(), 256u);
    const std::string idBytes = ryn::test::hexOf(std::vector<char>(id.begin(), id.end()));
    char idLength[3];
    std::snprintf(idLength, sizeof idLength, "%02X", static_cast<unsigned>(id.size()));
    EXPECT_EQ(ryn::test::encodeHex(sent),
              "16 09 36 30 30 30 30 30 2E 43 53 "  // tag 1: the symbol
              "20 01 "                            // tag 2: always 1
              "30 01 "                            // tag 3: the side, long
              "45 40 72 C0 00 00 00 00 00 "       // tag 4: 300 as a plain double
              "76 " + std::string(idLength) + " " + idBytes +  // tag 7: the instruction id
              " 9C");                                           // tag 9: time in force 0
}

// Percent targets written out by hand: tags 3 (side) and 6 (time in force) always, the others
// only when they differ from their default; the instruction id (tag 8) is the one returned.
TEST_F(StrategyProxyGroupsAndTargetsTest, PercentTargetsHaveTheseBytes) {
    FixtureData::standard().loadStores();
    EventPeer peer;
    engine->initStrategyNet("trader", "127.0.0.1", peer.port());
    ASSERT_TRUE(peer.waitForEvent(7, 10s));
    ryn::DataManager::getInstance()->setFocusSymbols("a", {"600000.CS"});
    const std::string full = engine->targetPercent("600000.CS", 0.5, 10.5, 2, 1, "r", "s");
    const std::string bare = engine->targetPercent("600000.CS", 0, 0, 0, 0, "", "");
    ASSERT_TRUE(peer.waitForEvent(1014, 10s, 2));
    const auto sent = sentRecords<algo::PositionPercentInstruction>(peer, 1014);
    ASSERT_EQ(sent.size(), 2u);
    const std::string symbol = "16 09 36 30 30 30 30 30 2E 43 53 ";
    EXPECT_EQ(ryn::test::encodeHex(sent[0]), symbol +
                                                 "30 02 "                       // tag 3: short
                                                 "45 3F E0 00 00 00 00 00 00 "  // tag 4: 0.5
                                                 "55 40 25 00 00 00 00 00 00 "  // tag 5: 10.5
                                                 "60 01 "                       // tag 6: DAY
                                                 "76 01 72 " +                  // tag 7: "r"
                                                 shortStringHex(8, full) +      // tag 8: the id
                                                 " 96 01 73");                  // tag 9: "s"
    EXPECT_EQ(ryn::test::encodeHex(sent[1]), symbol + "3C 6C " + shortStringHex(8, bare));
    EXPECT_EQ(sent[0].id, full);
}

// Cancels written out by hand: tags 0 (always 1) and 2 (the side) always, tag 4 never set.
TEST_F(StrategyProxyGroupsAndTargetsTest, CancelsHaveTheseBytes) {
    EventPeer peer;
    engine->initStrategyNet("trader", "127.0.0.1", peer.port());
    ASSERT_TRUE(peer.waitForEvent(7, 10s));
    engine->cancelOrder("600000.CS", 1, "why", "a");
    engine->cancelOrder("000001.CS", 0, "", "");
    ASSERT_TRUE(peer.waitForEvent(1013, 10s, 2));
    const auto sent = sentRecords<algo::OrderCancelInstruction>(peer, 1013);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(ryn::test::encodeHex(sent[0]),
              "00 01 "                              // tag 0: always 1
              "16 09 36 30 30 30 30 30 2E 43 53 "   // tag 1: the symbol
              "20 01 "                              // tag 2: long
              "36 03 77 68 79 "                     // tag 3: "why"
              "56 01 61");                          // tag 5: "a"
    EXPECT_EQ(ryn::test::encodeHex(sent[1]), "00 01 16 09 30 30 30 30 30 31 2E 43 53 2C");
}

}  // namespace
}  // namespace kolvex3test
