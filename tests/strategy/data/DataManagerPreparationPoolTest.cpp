// Which codes of a pool the preparation stores, with the data manager's clients connected to the
// stand-in hosts. A back-test over an index set stores the bars, daily fields and season fields of
// a code that was a member of the set during its dates but has left it since (a pool of today's
// members would leave the back-test without them); a live run stores today's members only. A
// code that the reference data does not know (here: its record left out of the base data) is
// left out with one ERROR line, and the preparation of the other codes goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "peers/BarHostPeer.h"
#include "peers/DataHostPeer.h"
#include "peers/FixtureData.h"
#include "records/algo/DailyFieldReq.h"
#include "records/algo/SeasonFieldReq.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/SignalProxy.h"
#include "support/LoggedOutput.h"
#include "support/MinuteHistoryRequest.h"
#include "support/RecordingEngine.h"
#include "support/ScopedLogLevel.h"
#include "support/ScratchDirectory.h"
#include "support/SignalProxyFixture.h"
#include "support/WaitUntil.h"

namespace kolvex3test::data_manager_preparation_pool {
namespace {

constexpr int32_t kLastBackTestDay = 20190110;
constexpr int32_t kDayBefore = 20190109;
constexpr int32_t kNextDay = 20190111;
// A member of 000300.SET until it leaves the set on 2019-01-16, after the dates prepared here.
const char* const kFormerMember = "600087.CS";
const char* const kMember = "600000.CS";
// A member that stays, like kMember.
const char* const kOtherMember = "600519.CS";
constexpr int32_t kDataHostAttachEventId = 7;

// The bars the bar host serves for the symbol's one-minute bars of the two days.
std::vector<algo::KBar> servedMinuteBars(const std::string& symbol, int32_t dayBefore, int32_t day) {
    std::vector<algo::KBar> served = BarHostPeer::bars(symbol, dayBefore, 2, 1);
    const std::vector<algo::KBar> lastDay = BarHostPeer::bars(symbol, day, 2, 1);
    served.insert(served.end(), lastDay.begin(), lastDay.end());
    return served;
}

class PreparationPoolTest : public ::testing::Test {
protected:
    // First, so that it goes last: the logger gets its level back after the clients are gone.
    const ScopedLogLevel quietLog{"NONE"};

    void SetUp() override {
        ryn::StaticConfigManager::resetInstance();
        prepareBarHostRun(2);
        auto config = ryn::StaticConfigManager::getInstance();
        config->timeOut = 10000;  // the peers answer: only a fault reaches it
        config->dataDir = _data.path();
        ryn::DataManager::resetInstance();
        _manager = ryn::DataManager::getInstance();
        _manager->setStrategyProxy(_engine);
        config->setSymbolSets("index", {"000300.SET"});
        _manager->setRequireBars(60, 480);  // two days of minute bars
        _manager->setRequireFields({"pe", "top_holders", "net_profit", "dividend"});
    }

    void TearDown() override {
        _manager->terminateDataProxy();
        _manager->terminateSignalProxy();
        ryn::DataManager::resetInstance();
        ryn::StaticConfigManager::resetInstance();
        // The base data of a test may have left a code's reference data out of the process's.
        FixtureData::standard().loadStores();
    }

    // Connects both clients in a back-test or a live run, the data host answering from `data`, and
    // runs the start-up's base-data and field rebuilds.
    void start(bool backTest, FixtureData data) {
        ryn::StaticConfigManager::getInstance()->backTest = backTest;
        _dataHost.setData(std::move(data));
        _manager->getSignalProxy().initSignalProxy("user1", "127.0.0.1", _barHost.port(), _barCache.path());
        ASSERT_TRUE(waitUntil([&] { return _manager->getSignalProxy().getClient()->isConnected(); }));
        _manager->initDataProxy("user1", "127.0.0.1", _dataHost.port(), _data.path());
        ASSERT_TRUE(waitUntil([&] {
            for (const int32_t id : _dataHost.events().receivedEventIds()) {
                if (id == kDataHostAttachEventId) return true;
            }
            return false;
        }));
        ASSERT_EQ(_manager->rebuildDataBase(true), 0);
        ASSERT_EQ(_manager->rebuildDataNeeded(true), 0);
    }

    // Starts as `start` does and prepares the trade dates in turn, as a run's trade-date
    // preparation does; returns the console output and the log lines of `logLevel` meanwhile.
    std::string startAndPrepare(bool backTest, FixtureData data, const std::vector<int32_t>& tradeDates,
                                const std::string& logLevel = "NONE") {
        return outputWhileLogging(logLevel, [&] {
            start(backTest, std::move(data));
            if (HasFatalFailure()) return;
            for (const int32_t tradeDate : tradeDates) _manager->prepareHistoryData(tradeDate);
        });
    }

    // The symbol's two days of one-minute bars up to the day, its "pe" of the day and its
    // "net_profit" are stored.
    void expectPrepared(const std::string& symbol, int32_t dayBefore, int32_t day) {
        SCOPED_TRACE(symbol);
        std::vector<algo::KBar> bars;
        ASSERT_EQ(_manager->getBarsByReq(minuteHistoryRequest(symbol, day, 480), bars), 0);
        const std::vector<algo::KBar> served = servedMinuteBars(symbol, dayBefore, day);
        ASSERT_EQ(served.size(), 480u);
        EXPECT_EQ(bars.size(), 480u);
        EXPECT_TRUE(bars == served);

        ryn::SymbolFieldValues values;
        _manager->getFieldsOneDay({symbol}, {"pe"}, day, values);
        EXPECT_DOUBLE_EQ(values[symbol]["pe"], fixture::dailyValue("pe", symbol, day));

        const algo::SymbolField season = _manager->getDataProxy().getSeasonField(symbol, "net_profit");
        EXPECT_EQ(season.values.size(), 2u);
        EXPECT_TRUE(season == FixtureData::standard().seasonFields["net_profit"][symbol]);
    }

    // Whether any bar, daily field or season field request named the symbol.
    bool requested(const std::string& symbol) {
        for (const algo::KBarSetReq& request : _barHost.barSetRequests()) {
            if (std::count(request.symbols.begin(), request.symbols.end(), symbol) != 0) return true;
        }
        for (const int32_t id : {DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::DAILY_TABLE_FIELD_REQ}) {
            for (const ryn::EventPtr& request : _dataHost.requests(id)) {
                const auto& symbols = request->getObject<algo::DailyFieldReq>().symbols;
                if (std::count(symbols.begin(), symbols.end(), symbol) != 0) return true;
            }
        }
        for (const int32_t id : {DataHostPeer::SEASON_FIELD_REQ, DataHostPeer::SEASON_TABLE_FIELD_REQ}) {
            for (const ryn::EventPtr& request : _dataHost.requests(id)) {
                for (const algo::SeasonFieldUnit& unit : request->getObject<algo::SeasonFieldReq>().units) {
                    if (unit.symbol == symbol) return true;
                }
            }
        }
        return false;
    }

    // The preparation asked for nothing of the symbol, and one line of the output (logged at
    // ERROR: the log admits no other level) names it.
    void expectLeftOutWithOneErrorLine(const std::string& output, const std::string& symbol) {
        EXPECT_FALSE(requested(symbol));
        const std::vector<std::string> naming = linesNaming(output, symbol);
        ASSERT_EQ(naming.size(), 1u) << output;
        EXPECT_NE(naming[0].find("getRefData failed|" + symbol + "|"), std::string::npos) << naming[0];
    }

    // The lines of the output that name the symbol.
    static std::vector<std::string> linesNaming(const std::string& output, const std::string& symbol) {
        std::vector<std::string> lines;
        std::size_t begin = 0;
        while (begin < output.size()) {
            const std::size_t end = std::min(output.find('\n', begin), output.size());
            const std::string line = output.substr(begin, end - begin);
            if (line.find(symbol) != std::string::npos) lines.push_back(line);
            begin = end + 1;
        }
        return lines;
    }

    BarHostPeer _barHost;
    DataHostPeer _dataHost;
    ScratchDirectory _barCache{"preparation-pool-bars"};
    ScratchDirectory _data{"preparation-pool-data"};
    std::shared_ptr<RecordingEngine> _engine = std::make_shared<RecordingEngine>();
    std::shared_ptr<ryn::DataManager> _manager;
};

using DataManagerBackTestPoolTest = PreparationPoolTest;
using DataManagerLivePoolTest = PreparationPoolTest;

TEST_F(DataManagerBackTestPoolTest, PreparationStoresWhatAFormerSetMemberHadDuringTheBackTest) {
    startAndPrepare(true, FixtureData::standard(), {kLastBackTestDay});
    ASSERT_FALSE(HasFatalFailure());

    // The member that stays is there as well: the preparation stored both.
    for (const char* symbol : {kFormerMember, kMember}) expectPrepared(symbol, kDayBefore, kLastBackTestDay);
}

// The back-test and the live run below, each over two trade dates: a first and a later pass of the
// bars and the daily fields, the season rebuilds at the start and (live) the season updates.
TEST_F(DataManagerBackTestPoolTest, ACodeWithoutReferenceDataIsLeftOutWithOneErrorLine) {
    const std::string output = startAndPrepare(true, FixtureData::standard().withoutRefData(kFormerMember),
                                               {kLastBackTestDay, kNextDay}, "ERROR");
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(_engine->exits().empty());
    for (const char* symbol : {kMember, kOtherMember}) expectPrepared(symbol, kLastBackTestDay, kNextDay);
    expectLeftOutWithOneErrorLine(output, kFormerMember);
}

TEST_F(DataManagerLivePoolTest, ACodeWithoutReferenceDataIsLeftOutWithOneErrorLine) {
    const std::string output = startAndPrepare(false, FixtureData::standard().withoutRefData(kOtherMember),
                                               {kLastBackTestDay, kNextDay}, "ERROR");
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(_engine->exits().empty());
    // A live run prepares the days before the trade date.
    expectPrepared(kMember, kDayBefore, kLastBackTestDay);
    expectLeftOutWithOneErrorLine(output, kOtherMember);
}

TEST_F(DataManagerLivePoolTest, PreparationStoresTodaysSetMembersOnly) {
    startAndPrepare(false, FixtureData::standard(), {kLastBackTestDay, kNextDay});
    ASSERT_FALSE(HasFatalFailure());

    expectPrepared(kMember, kDayBefore, kLastBackTestDay);
    expectPrepared(kOtherMember, kDayBefore, kLastBackTestDay);
    // It has left the set: a live run prepares the members the set has now, not the codes it held.
    EXPECT_FALSE(requested(kFormerMember));
}

}  // namespace
}  // namespace kolvex3test::data_manager_preparation_pool
