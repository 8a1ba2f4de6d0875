// Algorithmic (VWAP) orders through the engine: the algorithm and parameter checks, the volume
// profile built from bars in the local cache, the slices sent at the bars of the order's symbol,
// and the profile made by the trade-date switch.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

#include "common/Clock.h"
#include "common/DateUtil.h"
#include "common/StrategyException.h"
#include "event/EventFactory.h"
#include "peers/EventPeer.h"
#include "peers/FixtureData.h"
#include "records/algo/MarketDynamicInfo.h"
#include "records/algo/PositionInstruction.h"
#include "records/algo/StrategyDynamicRun.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/store/KBarSqliteProxy.h"
#include "support/ChinaTimeZone.h"
#include "support/DamagedBlobs.h"
#include "support/EngineTestProcess.h"
#include "support/KBarBlobs.h"
#include "support/LoggedOutput.h"
#include "support/NewerWriterBlobs.h"
#include "support/RecordingStrategy.h"
#include "support/ScratchDirectory.h"

namespace kolvex3test {
namespace {

using namespace std::chrono_literals;

constexpr int32_t TRADE_DATE = 20190108;
// Slot times on the trade date (UTC+8).
constexpr int64_t AT_0900 = 1546909200000;
constexpr int64_t AT_0901 = 1546909260000;
constexpr int64_t AT_0930 = 1546911000000;
constexpr int64_t AT_0931 = 1546911060000;
constexpr int64_t AT_1000 = 1546912800000;
constexpr int64_t AT_1455 = 1546930500000;

constexpr int32_t MINUTE_BARS = 2;
constexpr int32_t LONG = 1;
constexpr int32_t POSITION_INSTRUCTION_EVENT_ID = 1004;
constexpr int32_t CANCEL_INSTRUCTION_EVENT_ID = 1013;

// A one-minute bar of the symbol at hh:mm:ss of the date.
algo::KBar minuteBar(const std::string& symbol, int32_t date, int32_t hhmmss, double volume) {
    // Splits hhmmss into hours, minutes and seconds: 93100 gives 9·3600 + 31·60 + 0 = 34260 s. The
    // bar's timeStop is then 34 260 000 ms after the date's midnight as dateStrToMs gives it. For
    // TRADE_DATE that is AT_0931.
    const int64_t secondsOfDay = hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
    const int64_t timeStop = ryn::DateUtil::dateStrToMs(std::to_string(date)) + secondsOfDay * 1000;
    algo::KBar bar = kbar_blobs::bar(symbol, date, timeStop, 60, 10.0);
    // Only the volume is set after the blob helper builds the bar, since the profile tests read
    // nothing else from cached bars.
    bar.volume = volume;
    return bar;
}

// Sets only the flag and the slot length. Every other field keeps AlgoParam's default, so the end
// of the profile comes from those defaults.
AlgoParam algoOn(int32_t timeSpan) {
    AlgoParam param;
    param.on = true;
    param.time_span = timeSpan;
    return param;
}

// Each test starts from loaded stores, a fresh DataManager, event-driven time and orders off. The
// configuration it changes is put back in TearDown.
class StrategyProxyAlgoOrdersTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the engines are gone.
    const EngineTestProcess engineProcess;

    void SetUp() override {
        FixtureData::standard().loadStores();
        // The configuration is a shared singleton, so the fields changed below are saved first and
        // restored after each test.
        config = ryn::StaticConfigManager::getInstance();
        savedStaticConf = config->getStaticConf();
        savedDataDir = config->dataDir;
        savedInstanceId = config->instanceId;
        savedClockMode = ryn::Clock::getInstance()->realTimeMode.load();
        config->user = "trader";
        config->setInstanceId("ALGOSBI");
        config->dataDir = data.path();
        config->setAlgoParam(AlgoParam());
        // With real-time mode off, the engine takes "now" from latestEventTime. That is why setNow
        // decides an order's beginTime, as the second test shows with AT_0930.
        ryn::Clock::getInstance()->realTimeMode.store(0);
        // Reset before the engine is built, so focus symbols, positions and required bars from an
        // earlier test cannot reach it.
        ryn::DataManager::resetInstance();
        engine = std::make_shared<RecordingStrategy>();
    }

    void TearDown() override {
        // The engine goes before the configuration is restored, so it never runs under the
        // restored values.
        engine.reset();
        config->setAlgoParam(AlgoParam());
        config->setStaticConf(savedStaticConf);
        config->dataDir = savedDataDir;
        // A saved instance id shorter than two characters is not put back; "BI" is set instead.
        config->setInstanceId(savedInstanceId.size() >= 2 ? savedInstanceId : "BI");
        ryn::Clock::getInstance()->realTimeMode.store(savedClockMode);
    }

    void connect() {
        // Connects to the peer's port and waits for its event 7 within 30 s. Tests that check sent
        // instructions need this connection.
        engine->initStrategyNet("trader", "127.0.0.1", peer.port());
        ASSERT_TRUE(peer.waitForEvent(7, 30s));
    }

    // The cache of the trade days before TRADE_DATE: no file for 2018-12-31 and 2019-01-02; the
    // 09:31 slot on three days, the 10:00 slot on two, bars at and after the 14:55 end; a
    // futures symbol; and a stock whose group does not decode.
    void fillCache() {
        // Opened with the same bar data path the engine reads, so whatever is saved here is what
        // calcAlgoData finds.
        ryn::KBarSqliteProxy cache;
        cache.init(config->getBarDataPath(), true);
        save(cache, 20190103, "600000.CS", {minuteBar("600000.CS", 20190103, 93100, 100)});
        save(cache, 20190104, "600000.CS",
             {minuteBar("600000.CS", 20190104, 93100, 200), minuteBar("600000.CS", 20190104, 100000, 1000)});
        save(cache, 20190107, "600000.CS",
             {minuteBar("600000.CS", 20190107, 93100, 300), minuteBar("600000.CS", 20190107, 100000, 3000),
              minuteBar("600000.CS", 20190107, 145500, 50), minuteBar("600000.CS", 20190107, 145600, 999),
              minuteBar("600000.CS", 20190107, 150000, 999)});
        save(cache, 20190107, "rb1905.CF", {minuteBar("rb1905.CF", 20190107, 90100, 7)});
        // The store refuses such a group: it is written behind its back, as an older store kept it.
        save(cache, 20190107, "000001.CS", {minuteBar("000001.CS", 20190107, 93100, 1)});
        // The row is changed with raw SQL after the save, so the stored bytes are no group at all.
        // The profile must then skip 000001.CS.
        ASSERT_EQ(kbar_blobs::RawDatabase(cache.getDatabasePath(20190107))
                      .exec("UPDATE BAR SET data=CAST('not a bar group' AS BLOB) WHERE symbol='000001.CS'"),
                  SQLITE_OK);
    }

    static void save(ryn::KBarSqliteProxy& cache, int32_t date, const std::string& symbol,
                     const std::vector<algo::KBar>& bars) {
        // Interval 1 with MINUTE_BARS is the key the profile reads, as its logged line
        // "barType=2|interval=1" shows. An ASSERT failing here returns only from save, and
        // fillCache carries on.
        ASSERT_EQ(cache.saveBarGroupOriBin(date, symbol, MINUTE_BARS, 1, kbar_blobs::groupBlob(symbol, 60, bars)), 0);
    }

    // Replaces the whole dynamic run with one holding only this symbol. Each call therefore drops
    // every position set by an earlier call.
    static void holdLong(const std::string& symbol, double qty) {
        algo::StrategyDynamicRun run;
        run.symbolPositionList[symbol].longPosition.posQty = qty;
        run.symbolPositionList[symbol].longPosition.positionSide = LONG;
        ryn::DataManager::getInstance()->setStrategyDynamicRun(run);
    }

    static void setNow(int64_t timeMs) { ryn::Clock::getInstance()->latestEventTime.store(timeMs); }

    // The position targets the peer received, once the cancel sent behind them has arrived.
    std::vector<algo::PositionInstruction> targetsSent(size_t cancelsSoFar) {
        // The symbol, side and remark of the cancel do not matter. It only has to reach the peer
        // after every target sent before it.
        engine->cancelOrder("600000.CS", LONG, "barrier", "");
        // cancelsSoFar counts the cancels the peer already has, so the wait looks for a new one.
        // Since each call sends a cancel, a second call in one test must pass 1.
        EXPECT_TRUE(peer.waitForEvent(CANCEL_INSTRUCTION_EVENT_ID, 30s, cancelsSoFar + 1));
        std::vector<algo::PositionInstruction> targets;
        for (const ryn::EventPtr& event : peer.receivedEvents()) {
            // Only position instructions are kept; the barrier cancel itself is left out.
            if (event->getEventId() == POSITION_INSTRUCTION_EVENT_ID) {
                targets.push_back(event->getObject<algo::PositionInstruction>());
            }
        }
        return targets;
    }

    ScratchDirectory data{"kolvex3-algo"};
    EventPeer peer;
    std::shared_ptr<ryn::StaticConfigManager> config;
    // Declared after peer and data, so an engine still alive when the fixture is destroyed goes
    // before the peer and the scratch directory.
    std::shared_ptr<RecordingStrategy> engine;
    algo::StrategyStaticConf savedStaticConf;
    std::string savedDataDir;
    std::string savedInstanceId;
    // This value stands only until SetUp reads the clock's real mode.
    int32_t savedClockMode = 1;
};

TEST_F(StrategyProxyAlgoOrdersTest, OnlyVwapIsAcceptedAndWithOrdersOffTheTargetGoesAtOnce) {
    connect();
    ryn::DataManager::getInstance()->setFocusSymbols("main", {"600000.CS"});
    // The check is exact: upper case, another algorithm, a trailing space and an empty name are
    // all refused with one message.
    for (const char* algorithm : {"VWAP", "twap", "vwap ", ""}) {
        try {
            engine->targetPositionAlgo("ignored", algorithm, "600000.CS", 500, LONG);
            ADD_FAILURE() << "no exception for '" << algorithm << "'";
        } catch (const ryn::StrategyException& error) {
            EXPECT_STREQ(error.what(), "The algr only support vwap algorithm!");
        }
    }
    // With the orders off, the whole target goes out as one instruction and no algo order is kept.
    // Its side is the 2 passed here, and its strategyName is empty even though "ignored" is given.
    engine->targetPositionAlgo("ignored", "vwap", "600000.CS", 500, 2);
    EXPECT_TRUE(engine->algoOrders().empty());
    // No cancel was sent before, so the barrier wait looks for the first one.
    const std::vector<algo::PositionInstruction> targets = targetsSent(0);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].symbol, "600000.CS");
    EXPECT_EQ(targets[0].qty, 500);
    EXPECT_EQ(targets[0].side, 2);
    EXPECT_EQ(targets[0].price, 0);
    EXPECT_EQ(targets[0].tif, 4);
    EXPECT_EQ(targets[0].remark, "");
    EXPECT_EQ(targets[0].strategyName, "");
    EXPECT_EQ(targets[0].mode, 0);
}

TEST_F(StrategyProxyAlgoOrdersTest, WithOrdersOnATargetIsKeptAsAnOrderOfAFocusedOrHeldSymbol) {
    config->setAlgoParam(algoOn(60));
    // The order's beginTime comes from this clock time, not from a parameter of
    // targetPositionAlgo.
    setNow(AT_0930);
    // The symbol is neither focused nor held yet, so the call throws and keeps nothing.
    try {
        engine->targetPositionAlgo("", "vwap", "600000.CS", 1000, LONG);
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "symbol not focus and position: '600000.CS'");
    }
    EXPECT_TRUE(engine->algoOrders().empty());
    ryn::DataManager::getInstance()->setFocusSymbols("main", {"600000.CS"});
    engine->targetPositionAlgo("", "vwap", "600000.CS", 1000, LONG);
    // The futures symbol is held but not focused. Its order is set directly with its own begin
    // time, and the map then holds two orders keyed by symbol.
    holdLong("rb1905.CF", 3);
    engine->setAlgoOrder(AT_0931, "rb1905.CF", 0, LONG);
    ASSERT_EQ(engine->algoOrders().size(), 2u);
    const ryn::AlgoOrder& order = engine->algoOrders().at("600000.CS");
    EXPECT_EQ(order.symbol, "600000.CS");
    EXPECT_EQ(order.beginTime, AT_0930);
    EXPECT_EQ(order.targetQty, 1000);
    EXPECT_EQ(order.side, LONG);
    // diffQty and lastOrderTime stay 0 until a bar or quote checks the order.
    EXPECT_EQ(order.diffQty, 0);
    EXPECT_EQ(order.lastOrderTime, 0);
    // A new order of the symbol replaces the old one whole.
    engine->setAlgoOrder(AT_1000, "600000.CS", -200, 2);
    EXPECT_EQ(engine->algoOrders().at("600000.CS").beginTime, AT_1000);
    EXPECT_EQ(engine->algoOrders().at("600000.CS").targetQty, -200);
    EXPECT_EQ(engine->algoOrders().at("600000.CS").side, 2);
}

TEST_F(StrategyProxyAlgoOrdersTest, TheParametersAreCheckedStoredAndRequireTheSlotBars) {
    // The back-test replays five-minute bars. Below, 60 s slots stay off and 300 s slots turn on.
    config->setMatchInterval(300);
    engine->regAnalyzer("main");
    // A back-test slices at its replayed bars: one-minute slots under five-minute bars are off.
    engine->setAlgoParam("", true, 60, 4, "143000");
    // The values are stored even though the flag was turned off.
    AlgoParam stored = config->getAlgoParam();
    EXPECT_FALSE(stored.on);
    EXPECT_EQ(stored.time_span, 60);
    EXPECT_EQ(stored.avg_count, 4);
    EXPECT_EQ(stored.end_time, "143000");
    // While the orders are off, no bars are required from the data manager.
    EXPECT_TRUE(ryn::DataManager::getInstance()->getRequireBars().empty());

    engine->setAlgoParam("", true, 300, 4, "143000");
    EXPECT_TRUE(config->getAlgoParam().on);
    const std::vector<algo::BarInterval> required = ryn::DataManager::getInstance()->getRequireBars();
    ASSERT_EQ(required.size(), 1u);
    EXPECT_EQ(required[0].barType, MINUTE_BARS);
    // The 300 s slot becomes a five-minute bar requirement, and avg_count 4 becomes the number of
    // trade dates to prepare.
    EXPECT_EQ(required[0].interval, 5);
    EXPECT_EQ(required[0].prepareTradeDate, 4);

    // A refusal stores nothing.
    engine->regAnalyzer("second");
    try {
        engine->setAlgoParam("", true, 300, 9, "150000");
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "The algr trading did not support multi strategy!");
    }
    stored = config->getAlgoParam();
    EXPECT_TRUE(stored.on);
    EXPECT_EQ(stored.avg_count, 4);

    // A live run keeps the flag with any allowed slot length.
    config->setInstanceId("ALGOSLIVE");
    // A new engine is built after the instance id changes, so the call below runs under the live
    // id.
    engine = std::make_shared<RecordingStrategy>();
    engine->regAnalyzer("main");
    engine->setAlgoParam("", true, 60, 5, "145500");
    EXPECT_TRUE(config->getAlgoParam().on);
    try {
        // 120 s is none of the 1, 5, 15 or 30 minute slots, so it is refused even in a live run.
        engine->setAlgoParam("", true, 120, 5, "145500");
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "The algr interval only support(MIN_1, MIN_5, MIN_15, MIN_30)!");
    }
}

TEST_F(StrategyProxyAlgoOrdersTest, TheProfileAveragesTheCachedBarsOfThePreviousTradeDays) {
    fillCache();
    config->setAlgoParam(algoOn(60));
    ryn::DataManager::getInstance()->setFocusSymbols("main", {"600000.CS", "000001.CS", "rb1905.CF"});
    engine->calcAlgoData(TRADE_DATE);
    struct Slot {
        int64_t time;
        double volume;
        double totalVolume;
        int32_t count;
    };
    // volume is the per-slot average, while totalVolume and count are sums. Running the profile
    // again multiplies the sums by runs and leaves the average alone.
    const auto expectProfile = [this](const std::string& symbol, const std::vector<Slot>& slots, int32_t runs) {
        ASSERT_EQ(engine->volumeProfiles().count(symbol), 1u) << symbol;
        const ryn::VolumeProfile& profile = engine->volumeProfiles().at(symbol);
        ASSERT_EQ(profile.size(), slots.size()) << symbol;
        for (const Slot& slot : slots) {
            ASSERT_EQ(profile.count(slot.time), 1u) << symbol << " " << slot.time;
            const ryn::TimeVolume& found = profile.at(slot.time);
            EXPECT_EQ(found.timeStop, slot.time);
            EXPECT_EQ(found.volume, slot.volume) << symbol << " " << slot.time;
            EXPECT_EQ(found.totalVolume, slot.totalVolume * runs) << symbol << " " << slot.time;
            EXPECT_EQ(found.count, slot.count * runs) << symbol << " " << slot.time;
        }
    };
    // 09:31 averages (100+200+300)/3 = 200 and 10:00 averages (1000+3000)/2 = 2000. 14:55 has only
    // 50, and the 999 bars at 14:56 and 15:00 fall outside the end.
    const std::vector<Slot> stock = {{AT_0931, 200, 600, 3}, {AT_1000, 2000, 4000, 2}, {AT_1455, 50, 50, 1}};
    expectProfile("600000.CS", stock, 1);
    expectProfile("rb1905.CF", {{AT_0901, 7, 7, 1}}, 1);
    // The group that does not decode gives that symbol no profile at all, rather than an empty
    // one.
    EXPECT_EQ(engine->volumeProfiles().count("000001.CS"), 0u);
    // Reading the same date again counts every bar twice: the averages stay.
    engine->calcAlgoData(TRADE_DATE);
    expectProfile("600000.CS", stock, 2);
}

// The profile reads a stored group as every other reader does: a group that reads only in part,
// or whose bars come out of order or twice, gives nothing of its day. Read in part it gave a day
// with fewer bars (a bar of zeros at 08:00 among them), and a doubled bar doubled its slot. A
// group a newer writer extended (a field above a record's own, at any level) gives its whole day.
TEST_F(StrategyProxyAlgoOrdersTest, AGroupThatDoesNotReadWholeOrInOrderAddsNothingOfItsDay) {
    const std::vector<algo::KBar> sound = {
        minuteBar("600000.CS", 20190107, 93100, 300), minuteBar("600000.CS", 20190107, 100000, 3000),
        minuteBar("600000.CS", 20190107, 145500, 50), minuteBar("600000.CS", 20190107, 145600, 999)};
    // Per slot: the total volume and the bar count.
    using Slots = std::map<int64_t, std::pair<double, int32_t>>;
    // Without 2019-01-07, 09:31 keeps 100+200 over 2 bars and 10:00 keeps 1000 over 1. No 14:55
    // slot is left.
    const Slots withoutTheDay = {{AT_0931, {300, 2}}, {AT_1000, {1000, 1}}};  // 2019-01-03 and 2019-01-04
    const Slots withTheDay = {{AT_0931, {600, 3}}, {AT_1000, {4000, 2}}, {AT_1455, {50, 1}}};
    struct Case {
        std::string name;
        std::string blob;
        Slots expected;
    };
    // Each blob here holds the same sound bars; only their order or repetition differs.
    std::vector<Case> cases = {
        {"a doubled bar", kbar_blobs::groupBlob("600000.CS", 60, {sound[0], sound[1], sound[1], sound[2], sound[3]}),
         withoutTheDay},
        {"bars out of order", kbar_blobs::groupBlob("600000.CS", 60, {sound[1], sound[0], sound[2], sound[3]}),
         withoutTheDay},
    };
    for (const damaged_blobs::Damage& damage : damaged_blobs::groupDamages()) {
        cases.push_back({damage.name, damage.apply(kbar_blobs::groupBlob("600000.CS", 60, sound)), withoutTheDay});
    }
    for (const newer_writer_blobs::Extension& extension : newer_writer_blobs::groupExtensions()) {
        cases.push_back({extension.name, extension.apply(kbar_blobs::groupBlob("600000.CS", 60, sound)), withTheDay});
    }
    config->setAlgoParam(algoOn(60));
    // fillCache runs for every case, and only the 600000.CS row of 2019-01-07 is then replaced by
    // the case's blob.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillCache();
        ryn::KBarSqliteProxy cache;
        cache.init(config->getBarDataPath(), true);
        kbar_blobs::RawDatabase stored(cache.getDatabasePath(20190107));
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(stored.handle(), "UPDATE BAR SET data=? WHERE symbol='600000.CS'", -1,
                                     &statement, nullptr),
                  SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the blob's
        // buffer need not outlive the statement.
        sqlite3_bind_blob(statement, 1, c.blob.data(), static_cast<int>(c.blob.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        // A new engine per case is needed because calcAlgoData adds onto an existing profile, as
        // the doubling test shows.
        engine = std::make_shared<RecordingStrategy>();
        ryn::DataManager::getInstance()->setFocusSymbols("main", {"600000.CS"});
        engine->calcAlgoData(TRADE_DATE);
        ASSERT_EQ(engine->volumeProfiles().count("600000.CS"), 1u);
        Slots slots;
        // Each slot is reduced to its total and count, so one map comparison checks every slot and
        // no extra one.
        for (const auto& slot : engine->volumeProfiles().at("600000.CS")) {
            slots[slot.first] = {slot.second.totalVolume, slot.second.count};
        }
        EXPECT_EQ(slots, c.expected);
    }
}

// A group that does not read is skipped with the profile's own line, which ends at the interval;
// what is wrong with it follows on a line of its own, and a blob that does not uncompress also
// gets the line of the group's decoding.
TEST_F(StrategyProxyAlgoOrdersTest, AGroupThatDoesNotReadIsLoggedWithTheProfilesLine) {
    // The line names the symbol, date, bar type and interval of the group being skipped, and ends
    // at the interval.
    const std::string profileLine =
        "]|kbar proxy uncompree failed!symbol=000001.CS|tradeDate=20190107|barType=2|interval=1\n";
    config->setAlgoParam(algoOn(60));
    struct Case {
        const char* name;
        std::string stored;
        std::vector<std::string> lines;
    };
    // "not a bar group" is 15 bytes, hence bin=15 and size=15. The second blob uncompresses but
    // does not decode, so it logs no bin line.
    const std::vector<Case> cases = {
        {"not an lz4 block", "not a bar group",
         {"]|kbar proxy uncompree failed!|bin=15\n", profileLine,
          "]|kbar group unreadable!symbol=000001.CS|tradeDate=20190107|does not uncompress|size=15\n"}},
        {"a group that does not decode", kbar_blobs::lz4("\x0a\x0a\x0a"),
         {profileLine, "]|kbar group unreadable!symbol=000001.CS|tradeDate=20190107|does not decode|error="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillCache();
        ryn::KBarSqliteProxy cache;
        cache.init(config->getBarDataPath(), true);
        // The spoiled bytes are written outside the store's own save path for the symbol's group
        // on 2019-01-07.
        kbar_blobs::spoilOutsideSqlite(cache.getDatabasePath(20190107), "000001.CS", 60, c.stored);
        engine = std::make_shared<RecordingStrategy>();
        ryn::DataManager::getInstance()->setFocusSymbols("main", {"000001.CS"});
        // Only output at ERROR level is captured while the profile is built.
        const std::string output = outputWhileLogging("ERROR", [&] { engine->calcAlgoData(TRADE_DATE); });
        for (const std::string& line : c.lines) EXPECT_EQ(occurrences(output, line), 1u) << line << "\n" << output;
        // The bin line must appear once in the three-line case and never in the other, so the
        // decoding case cannot log it by accident.
        EXPECT_EQ(occurrences(output, "uncompree failed!|bin="), c.lines.size() == 3 ? 1u : 0u) << output;
        EXPECT_EQ(engine->volumeProfiles().count("000001.CS"), 0u);
    }
}

TEST_F(StrategyProxyAlgoOrdersTest, AReadFailureOtherThanAMissingFileStopsTheProfile) {
    fillCache();
    ryn::KBarSqliteProxy cache;
    cache.init(config->getBarDataPath(), true);
    // 2019-01-02 had no file, which the profile tolerates. A 4096-byte file of one repeated byte
    // is no database, so reading it fails and the whole profile stops.
    std::ofstream(cache.getDatabasePath(20190102), std::ios::binary) << std::string(4096, '\x5a');
    config->setAlgoParam(algoOn(60));
    ryn::DataManager::getInstance()->setFocusSymbols("main", {"600000.CS"});
    try {
        engine->calcAlgoData(TRADE_DATE);
        FAIL() << "no exception";
    } catch (const ryn::StrategyException& error) {
        EXPECT_STREQ(error.what(), "The algr calc volume failed!read bar data fail!");
    }
    // With the orders off nothing is read at all.
    config->setAlgoParam(AlgoParam());
    // The broken file is still there, yet with the orders off no read is attempted and nothing
    // throws.
    EXPECT_NO_THROW(engine->calcAlgoData(TRADE_DATE));
}

TEST_F(StrategyProxyAlgoOrdersTest, EachBarSendsTheNextSlotsShareOfWhatIsLeft) {
    connect();
    fillCache();
    config->setAlgoParam(algoOn(60));
    // 601360.CS is focused but has no cached bars, so it gets an order but no profile.
    ryn::DataManager::getInstance()->setFocusSymbols("main", {"600000.CS", "601360.CS"});
    engine->calcAlgoData(TRADE_DATE);
    setNow(AT_0930);
    engine->targetPositionAlgo("", "vwap", "600000.CS", 1000, LONG);
    engine->targetPositionAlgo("", "vwap", "601360.CS", 1000, LONG);  // no profile: never sliced
    const ryn::AlgoOrder& order = engine->algoOrders().at("600000.CS");

    const auto barEvent = [](const std::string& symbol, int64_t timeStop) {
        // A bar event (1516) whose bar is built at hhmmss 0; its timeStop is overwritten with the
        // slot time. Its volume of 10 plays no part in slicing.
        const ryn::EventPtr event = ryn::createEvent(1516);
        event->setObject(minuteBar(symbol, TRADE_DATE, 0, 10));
        event->getObject<algo::KBar>().timeStop = timeStop;
        return event;
    };
    // 09:30, nothing held: 200 of the 2250 still to come.
    engine->processKBar(barEvent("600000.CS", AT_0930));
    engine->processKBar(barEvent("601360.CS", AT_0930));
    EXPECT_EQ(order.diffQty, 1000);
    EXPECT_EQ(order.lastOrderTime, AT_0930);
    EXPECT_EQ(order.lastOrderQty, 100);
    // lastOrderQty records the slice (needQty), not the position target that was sent.
    EXPECT_EQ(order.lastPosQty, 0);
    // 09:31, 100 held: the 09:31 slot has passed, 2000 of 2050 remain.
    holdLong("600000.CS", 100);
    setNow(AT_0931);
    // Slots after 09:31 total 2000+50 = 2050, giving a rate of 0.97561. 900 × 0.97561 ≈ 878 comes
    // out as 900, so the target sent is 100+900 = 1000.
    engine->processKBar(barEvent("600000.CS", AT_0931));
    EXPECT_EQ(order.lastOrderQty, 900);
    // 10:00 (a back-test bar carried by a quote), only 400 held: the last slot takes it all.
    holdLong("600000.CS", 400);
    const ryn::EventPtr quote = ryn::createEvent(1504);
    algo::Quote& carried = quote->getObject<algo::Quote>();
    carried.symbol = "600000.CS";
    carried.timeExch = AT_1000;
    carried.timeSpan = 60;
    // A quote with a 60 s span at 10:00 is checked like a bar. Only the 14:55 slot remains, so the
    // rate is 50/50 = 1 and all 600 go.
    engine->processQuote(quote);
    EXPECT_EQ(order.lastOrderQty, 600);
    EXPECT_EQ(order.lastPosQty, 400);
    // At the target nothing is sent and the last slice stays recorded.
    holdLong("600000.CS", 1000);
    // The order is checked directly with a 10:00 bar. Holding the target leaves diffQty 0, sends
    // nothing, and keeps the 10:00 slice.
    engine->checkAlgoOrder(minuteBar("600000.CS", TRADE_DATE, 100000, 0));
    EXPECT_EQ(order.diffQty, 0);
    EXPECT_EQ(order.lastOrderTime, AT_1000);
    EXPECT_EQ(order.lastOrderQty, 600);
    // After the last slot nothing is sent, and the order shows no slice.
    holdLong("600000.CS", 400);
    setNow(AT_1455);
    // No slot lies after 14:55, so nothing is sent even with 600 still missing. lastOrderTime and
    // lastOrderQty are cleared.
    engine->checkAlgoOrder(minuteBar("600000.CS", TRADE_DATE, 145500, 0));
    EXPECT_EQ(order.diffQty, 600);
    EXPECT_EQ(order.lastOrderTime, 0);
    EXPECT_EQ(order.lastOrderQty, 0);

    // Exactly three targets arrive, none from 601360.CS or from the two checks that sent nothing.
    const std::vector<algo::PositionInstruction> targets = targetsSent(0);
    ASSERT_EQ(targets.size(), 3u);
    const char* remarks[] = {
        "algorithm order!symbol=600000.CS|curQty=0|total targetQty=1000|diffQty=1000|rate=0.0888889|needQty=100"
        "|orderQty=100",
        "algorithm order!symbol=600000.CS|curQty=100|total targetQty=1000|diffQty=900|rate=0.97561|needQty=900"
        "|orderQty=1000",
        "algorithm order!symbol=600000.CS|curQty=400|total targetQty=1000|diffQty=600|rate=1|needQty=600"
        "|orderQty=1000",
    };
    const double quantities[] = {100, 1000, 1000};
    for (size_t index = 0; index < targets.size(); ++index) {
        EXPECT_EQ(targets[index].symbol, "600000.CS");
        EXPECT_EQ(targets[index].qty, quantities[index]) << index;
        EXPECT_EQ(targets[index].remark, remarks[index]) << index;
        EXPECT_EQ(targets[index].side, LONG);
        EXPECT_EQ(targets[index].price, 0);
        EXPECT_EQ(targets[index].tif, 4);
        EXPECT_EQ(targets[index].strategyName, "");
    }
}

TEST_F(StrategyProxyAlgoOrdersTest, TheSwitchToAMatchDateBuildsItsProfile) {
    fillCache();
    // The held position alone, with no focus symbols set, is what gives 600000.CS its profile.
    holdLong("600000.CS", 100);
    const auto beforeOpen = [] {
        const ryn::EventPtr event = ryn::createEvent(1509);
        algo::MarketDynamicInfo& info = event->getObject<algo::MarketDynamicInfo>();
        info.tradeDate = TRADE_DATE;
        info.mst = 2;
        info.timeStamp = AT_0900;
        return event;
    };
    // With the orders still off, the switch to the trade date builds no profile.
    engine->processMarketDynmaic(beforeOpen());
    EXPECT_TRUE(engine->volumeProfiles().empty());
    config->setAlgoParam(algoOn(60));
    engine->processMarketDynmaic(beforeOpen());
    ASSERT_EQ(engine->volumeProfiles().count("600000.CS"), 1u);
    // The same three slots as when calcAlgoData is called for TRADE_DATE directly.
    EXPECT_EQ(engine->volumeProfiles().at("600000.CS").size(), 3u);
}

}  // namespace
}  // namespace kolvex3test
