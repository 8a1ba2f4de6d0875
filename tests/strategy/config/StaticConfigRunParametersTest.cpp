// The run parameters of the configuration document: back-test dates, slippage, commission, the
// match interval and time ranges, the session times, the bar cache directory, the strategy's
// own settings, and their lock against concurrent readers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/StrategyException.h"
#include "strategy/config/StaticConfigManager.h"
#include "support/ScratchDirectory.h"
#include "util/TC_FileUtil.h"

namespace {

using ryn::StaticConfigManager;

// Every test starts from a freshly reset manager. SetUp makes sure the singleton exists, resets
// it, and then keeps the instance that getInstance hands out after the reset.
class StaticConfigRunParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance is created first so that resetInstance always acts on a live singleton,
        // even in the first test of the run.
        StaticConfigManager::getInstance();
        StaticConfigManager::resetInstance();
        // config_ holds the post-reset instance for the whole test. Every call in the test body
        // goes through it.
        config_ = StaticConfigManager::getInstance();
    }

    // The message of the StrategyException that `steps` raise; empty when none is raised.
    template <typename Steps>
    static std::string strategyErrorOf(Steps steps) {
        // Only ryn::StrategyException is caught. Any other exception escapes and fails the test,
        // so a wrong exception type never passes as "no error".
        try {
            steps();
        } catch (const ryn::StrategyException& error) {
            return error.what();
        }
        // An empty result means the steps completed. An EXPECT_EQ against a message then fails and
        // shows the empty text.
        return std::string();
    }

    std::shared_ptr<StaticConfigManager> config_;
};

// Dates go in as integers and are kept as their decimal text in BackTestParam. The int getters
// parse that text back, and unset dates read as 0.
TEST_F(StaticConfigRunParametersTest, BackTestDatesAreKeptAsText) {
    EXPECT_EQ(config_->getBTStartDate(), 0);
    EXPECT_EQ(config_->getBTEndDate(), 0);
    config_->setBTStartDate(20240102);
    config_->setBTEndDate(20241231);
    EXPECT_EQ(config_->getBtParam().startDate, "20240102");
    EXPECT_EQ(config_->getBtParam().endDate, "20241231");
    EXPECT_EQ(config_->getBTStartDate(), 20240102);
    EXPECT_EQ(config_->getBTEndDate(), 20241231);

    // Texts that the server stored are read with the framework's int reading.
    config_->updateBtParam([](algo::BackTestParam& param) {
        param.startDate = "0x10";
        param.endDate = "20240305xyz";
    });
    // "0x10" reads as 16, so a hex prefix is honoured. "20240305xyz" reads as 20240305, because
    // reading stops at the first character that is not a digit.
    EXPECT_EQ(config_->getBTStartDate(), 16);
    EXPECT_EQ(config_->getBTEndDate(), 20240305);
}

// A negative slippage is neither clamped nor rejected. The getter and the back-test copy both show
// it as given.
TEST_F(StaticConfigRunParametersTest, SlippageIsKeptUnchanged) {
    config_->setBTSlippage(-3);
    EXPECT_EQ(config_->getBTSlippage(), -3);
    EXPECT_EQ(config_->getBtParam().slippage, -3);
}

// setCommission takes a fraction and stores it times 10000 in both BackTestParam and
// StrategyStaticConf, so 0.0003 becomes 3.0. getCommission divides by 10000 again.
TEST_F(StaticConfigRunParametersTest, CommissionIsKeptInTenThousandthsInBothCopies) {
    config_->setCommission(0.0003);
    EXPECT_NEAR(config_->getBtParam().commission, 3.0, 1e-12);
    EXPECT_NEAR(config_->getStaticConf().commission, 3.0, 1e-12);
    EXPECT_NEAR(config_->getCommission(), 0.0003, 1e-15);

    // A back-test reads the back-test copy, a live run the live copy.
    config_->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.commission = 5.0; });
    // Only the static copy changed to 5.0, and no instance id is set yet, so getCommission still
    // reads the back-test copy.
    EXPECT_NEAR(config_->getCommission(), 0.0003, 1e-15);
    // With the instance id "liveXX" the run counts as live here, so getCommission reads the static
    // copy: 5.0 / 10000 = 0.0005.
    config_->setInstanceId("liveXX");
    EXPECT_NEAR(config_->getCommission(), 0.0005, 1e-15);

    // Zero is accepted and written to both copies.
    config_->setCommission(0.0);
    EXPECT_EQ(config_->getBtParam().commission, 0.0);
    EXPECT_EQ(config_->getStaticConf().commission, 0.0);
}

// setMatchInterval turns seconds into a single gran entry. Whole days give bar type 0 with a day
// count. Other values give bar type 2 with whole minutes, except exactly 0, which gives bar type
// 4. getMatchInterval multiplies back, so anything below the chosen unit is lost.
TEST_F(StaticConfigRunParametersTest, MatchIntervalTable) {
    // Seconds in a day. Exact multiples of it select bar type 0 in the rows below.
    constexpr int64_t kDay = 86400;
    // The largest int32 count. Products with it are formed in int64, so kInt32Max * kDay stays
    // exact.
    constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
    // Each row holds the seconds passed in, the expected bar type and count in gran[0], and what
    // getMatchInterval then returns.
    const struct {
        int64_t seconds;
        int32_t barType;
        int32_t interval;
        int64_t readBack;
    } cases[] = {
        {0, 4, 0, 0},
        {60, 2, 1, 60},
        {90, 2, 1, 60},  // seconds below a whole minute are lost
        {300, 2, 5, 300},
        {kDay - 1, 2, 1439, 1439 * 60},
        {kDay, 0, 1, kDay},
        {2 * kDay, 0, 2, 2 * kDay},
        {-60, 2, -1, -60},
        {-59, 2, 0, 0},
        // Products in 64 bits; a quotient beyond the field is held at its limit.
        {kInt32Max * kDay, 0, static_cast<int32_t>(kInt32Max), kInt32Max * kDay},
        {std::numeric_limits<int64_t>::max(), 0, static_cast<int32_t>(kInt32Max), kInt32Max * kDay},
        {std::numeric_limits<int64_t>::min(), 2, std::numeric_limits<int32_t>::min(),
         static_cast<int64_t>(std::numeric_limits<int32_t>::min()) * 60},
    };
    for (const auto& testCase : cases) {
        config_->setMatchInterval(testCase.seconds);
        const algo::StrategyStaticConf conf = config_->getStaticConf();
        // Each call replaces gran with one entry rather than appending, so the size stays 1 across
        // all rows.
        ASSERT_EQ(conf.gran.size(), 1u);
        EXPECT_EQ(conf.gran[0].barType, testCase.barType) << testCase.seconds;
        EXPECT_EQ(conf.gran[0].interval, testCase.interval) << testCase.seconds;
        // For bar type 2 the read-back is count * 60, and for bar type 0 it is count * 86400. For
        // example, 90 s keeps 1 minute and reads back as 60, and -59 s truncates to 0 minutes and
        // reads back as 0.
        EXPECT_EQ(config_->getMatchInterval(), testCase.readBack) << testCase.seconds;
        // The back-test copy receives the same gran as the static copy.
        EXPECT_EQ(config_->getBtParam().gran, conf.gran) << testCase.seconds;
    }
}

// With no gran entry, both getters raise a StrategyException with this text instead of returning a
// default.
TEST_F(StaticConfigRunParametersTest, MatchInfoMustExistBeforeItIsRead) {
    EXPECT_EQ(strategyErrorOf([&] { config_->getMatchInterval(); }), "can't get any match info!!");
    EXPECT_EQ(strategyErrorOf([&] { config_->getMatchTimeRanges(); }), "can't get any match info!!");
    // Ranges alone make a default interval: bar type 0, count 0.
    config_->setMatchTimeRanges({{"09:30", "11:30"}});
    // A count of 0 days reads back as 0 * 86400 = 0.
    EXPECT_EQ(config_->getMatchInterval(), 0);
}

// The ranges are stored in gran[0].timeRanges as start text to end text. They are also parsed into
// hour and minute numbers that getMatchTimes returns.
TEST_F(StaticConfigRunParametersTest, MatchTimeRangesAreStoredAndParsed) {
    config_->setMatchInterval(300);
    const std::map<std::string, std::string> ranges = {{"09:30", "11:30"}, {"13:00", "15:00"}};
    config_->setMatchTimeRanges(ranges);
    EXPECT_EQ(config_->getMatchTimeRanges(), ranges);
    EXPECT_EQ(config_->getBtParam().gran, config_->getStaticConf().gran);
    EXPECT_EQ(config_->getStaticConf().gran[0].interval, 5);  // the interval stays
    // The parsed entries follow the map's key order, and "09:30" sorts before "13:00".
    const std::vector<StaticConfigManager::MatchTimeRange> times = config_->getMatchTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ((std::vector<int32_t>{times[0].startHour, times[0].startMinute, times[0].endHour, times[0].endMinute}),
              (std::vector<int32_t>{9, 30, 11, 30}));
    EXPECT_EQ((std::vector<int32_t>{times[1].startHour, times[1].startMinute, times[1].endHour, times[1].endMinute}),
              (std::vector<int32_t>{13, 0, 15, 0}));
}

TEST_F(StaticConfigRunParametersTest, BadRangesAreLoggedAndSkippedAndLaterCallsAppend) {
    config_->setMatchTimeRanges({{"09:30", "11:30"}});
    // Bad ranges are reported on standard output rather than thrown, so the output is captured to
    // check the messages.
    testing::internal::CaptureStdout();
    config_->setMatchTimeRanges({{"0930", "1130"}, {"10:00", "1100"}, {"25:75", "26:00"}});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("ryn::StaticConfigManager::setMatchTimeRanges::"), std::string::npos) << output;
    // A pair is reported by the first text that fails. "0930" is reported for the first pair, so
    // its "1130" is never checked or printed.
    EXPECT_NE(output.find("]|time format is error:  0930\n"), std::string::npos) << output;
    // The second pair has a good start, so it is its end "1100" that gets reported.
    EXPECT_NE(output.find("]|time format is error:  1100\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("1130"), std::string::npos) << output;

    // The map holds the last call's ranges, the parsed list every good range of both calls.
    EXPECT_EQ(config_->getMatchTimeRanges().size(), 3u);
    const std::vector<StaticConfigManager::MatchTimeRange> times = config_->getMatchTimes();
    // There are two parsed entries: "09:30" from the first call and "25:75" from the second. The
    // malformed pairs add nothing to the list, though the map still holds all three texts.
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].startHour, 9);
    EXPECT_EQ(times[1].startHour, 25);  // no range check
    EXPECT_EQ(times[1].startMinute, 75);
    EXPECT_EQ(times[1].endHour, 26);
}

// Session times are kept in prepareData.mstClockSec as seconds after midnight. They are printed
// back as zero-padded HH:MM, and an unset pre-market time reads as 0, which prints as "00:00".
TEST_F(StaticConfigRunParametersTest, SessionTimesAreSecondsAfterMidnight) {
    EXPECT_EQ(config_->getPreMarketTime(), "00:00");
    EXPECT_EQ(config_->getStaticConf().prepareData.mstClockSec.at(StaticConfigManager::PRE_MARKET_CLOCK_KEY), 0);

    config_->setClosingTime("15:00");
    // 15 * 3600 = 54000.
    EXPECT_EQ(config_->getStaticConf().prepareData.mstClockSec.at(StaticConfigManager::CLOSING_CLOCK_KEY), 54000);
    EXPECT_EQ(config_->getClosingTime(), "15:00");
    config_->setPreMarketTime("9:5");
    // Unpadded "9:5" is accepted: 9 * 3600 + 5 * 60 = 32700, which prints back as "09:05".
    EXPECT_EQ(config_->getStaticConf().prepareData.mstClockSec.at(StaticConfigManager::PRE_MARKET_CLOCK_KEY), 32700);
    EXPECT_EQ(config_->getPreMarketTime(), "09:05");

    // Stored by the server: hours above 23 print as they are.
    config_->updateStaticConf([](algo::StrategyStaticConf& conf) { conf.prepareData.mstClockSec[5] = 90000; });
    // 90000 / 3600 gives 25 hours and 0 minutes. The printing does not wrap at 24.
    EXPECT_EQ(config_->getClosingTime(), "25:00");
}

TEST_F(StaticConfigRunParametersTest, BadSessionTimesRaiseAndChangeNothing) {
    config_->setClosingTime("15:00");
    config_->setPreMarketTime("08:45");
    // The texts cover an hour past 23, a minute past 59, too few or too many fields, negative
    // parts and empty text. Each setter must throw for every one of them.
    for (const std::string text : {"24:00", "15:60", "15", "15:00:00", "-1:00", "10:-5", "", "1:2:3"}) {
        EXPECT_EQ(strategyErrorOf([&] { config_->setClosingTime(text); }), "Please set right closing time param!")
            << text;
        EXPECT_EQ(strategyErrorOf([&] { config_->setPreMarketTime(text); }),
                  "Please set right pre market time param!")
            << text;
    }
    // The values set before the failed calls are still in place, so a rejected text changes
    // nothing.
    EXPECT_EQ(config_->getClosingTime(), "15:00");
    EXPECT_EQ(config_->getPreMarketTime(), "08:45");
    // 23:59 is accepted while 24:00 and 15:60 are not, which marks the top of the range.
    config_->setClosingTime("23:59");
    EXPECT_EQ(config_->getClosingTime(), "23:59");
}

// parseConfigJson takes the base directory, with a trailing slash, and the config text.
// getBarDataPath then returns "<dir>/data/bar" and creates that directory on disk.
TEST_F(StaticConfigRunParametersTest, BarDataPathIsMadeUnderTheDataDirectory) {
    kolvex3test::ScratchDirectory scratch("kolvex3-bardata");
    config_->parseConfigJson(scratch.path() + "/", R"({"instance_id":"barBI"})");
    const std::string path = config_->getBarDataPath();
    EXPECT_EQ(path, scratch.path() + "/data/bar");
    EXPECT_TRUE(sdkzif::TC_FileUtil::exists(path, sdkzif::TC_FileUtil::kDirectoryMask));
    // A second call returns the same path.
    EXPECT_EQ(config_->getBarDataPath(), path);
}

// Symbols and symbol sets are kept per analyzer name, and the empty name is a key of its own.
TEST_F(StaticConfigRunParametersTest, StrategySettingsAreKeptPerAnalyzer) {
    EXPECT_TRUE(config_->getSymbols("alpha").empty());
    EXPECT_TRUE(config_->getSymbolSets("alpha").empty());
    config_->setSymbolSets("alpha", {"hs300"});
    config_->setSymbols("alpha", {"600000.CS", "000001.CS"});
    config_->setSymbols("", {"IF2401.CF"});
    EXPECT_EQ(config_->getSymbolSets("alpha"), std::vector<std::string>{"hs300"});
    EXPECT_EQ(config_->getSymbols("alpha"), (std::vector<std::string>{"600000.CS", "000001.CS"}));
    // Setting symbols for "" did not give "" any symbol sets.
    EXPECT_TRUE(config_->getSymbolSets("").empty());

    std::map<std::string, std::vector<std::string>> visitedSymbols;
    config_->visitSymbols([&](const std::string& name, const std::vector<std::string>& list) {
        visitedSymbols[name] = list;
        // This call checks that reading the manager from inside a visit returns rather than
        // blocking.
        config_->getSymbols(name);  // the visitor may use the document
    });
    // Two names are visited: "alpha" and "".
    EXPECT_EQ(visitedSymbols.size(), 2u);
    EXPECT_EQ(visitedSymbols[""], std::vector<std::string>{"IF2401.CF"});
    std::map<std::string, std::vector<std::string>> visitedSets;
    config_->visitSymbolSets(
        [&](const std::string& name, const std::vector<std::string>& list) { visitedSets[name] = list; });
    EXPECT_EQ(visitedSets["alpha"], std::vector<std::string>{"hs300"});
    // operator[] inserts an empty list when "" was not visited, so this check holds whether or not
    // the visit reported "".
    EXPECT_TRUE(visitedSets[""].empty());

    // AlgoParam is stored as a whole and read back field by field.
    AlgoParam algoParam;
    algoParam.on = true;
    algoParam.avg_count = 3;
    algoParam.time_span = 60;
    algoParam.end_time = "143000";
    config_->setAlgoParam(algoParam);
    EXPECT_EQ(config_->getAlgoParam().end_time, "143000");
    EXPECT_EQ(config_->getAlgoParam().avg_count, 3);
    // A negative count in MatchPeriod is stored as given.
    config_->setMatchPeriod({"M", -1});
    EXPECT_EQ(config_->getMatchPeriod(), ryn::MatchPeriod("M", -1));
}

// A reader thread keeps copying and visiting the configuration while the main thread writes 2000
// rounds. Each copy must be consistent, and no write may be lost.
TEST_F(StaticConfigRunParametersTest, WritersAndReadersMayRunAtTheSameTime) {
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            const algo::StrategyStaticConf conf = config_->getStaticConf();
            const algo::BackTestParam param = config_->getBtParam();
            if (!conf.gran.empty()) {
                // Every round sets the same single start key "09:30", so a consistent copy holds
                // at most one range.
                EXPECT_LE(conf.gran[0].timeRanges.size(), 1u);
            }
            config_->getMatchTimes();
            config_->visitSymbols([](const std::string&, const std::vector<std::string>&) {});
        }
    });
    for (int32_t round = 0; round < 2000; ++round) {
        config_->setCommission(0.0001 * round);
        // The interval cycles through 0 to 29 minutes, including 0, which selects bar type 4.
        config_->setMatchInterval(60 * (round % 30));
        config_->setMatchTimeRanges({{"09:30", "11:30"}});
        config_->setSymbols("alpha", {std::to_string(round)});
        config_->setBTStartDate(20240101 + round % 28);
    }
    stop.store(true);
    reader.join();
    // Each setMatchTimeRanges call appends one parsed range, so 2000 rounds must leave exactly
    // 2000 entries.
    EXPECT_EQ(config_->getMatchTimes().size(), 2000u);
}

}  // namespace
