// The configuration document: defaults, the key table, the instance-id rules, the directories
// under the configuration directory and the error texts (with the secrets hidden).
#include "strategy/config/StaticConfigManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/StrategyException.h"
#include "strategy/config/DataManagerCreator.h"
#include "support/ScratchDirectory.h"
#include "util/TC_Exception.h"
#include "util/TC_FileUtil.h"

namespace {

using ryn::StaticConfigManager;
using sdkzif::TC_FileUtil;

class StaticConfigManagerTest : public ::testing::Test {
protected:
    // The instance an earlier test left behind is dropped and a new one taken, so every test
    // starts from the defaults that FreshDocumentHoldsTheDefaults checks, whatever the test before
    // it parsed.
    void SetUp() override {
        StaticConfigManager::getInstance();
        StaticConfigManager::resetInstance();
        config_ = StaticConfigManager::getInstance();
        // The trailing '/' matters. As DirectoriesLieUnderTheConfigurationDirectory shows, a
        // directory ending in a separator gets its logs and data beside it (scratch/logs/).
        // Without the separator they go beneath it.
        directory_ = scratch_.path() + "/";
    }

    // Parses `members` wrapped in an object that also carries a back-test instance id unless
    // `members` names one.
    void parse(const std::string& members) {
        // This is a plain substring search, so "instance_id" written anywhere in `members`, even
        // inside a value, stops the default id from being added.
        const bool hasId = members.find("\"instance_id\"") != std::string::npos;
        const std::string separator = members.empty() ? "" : ",";
        // For example, parse("") sends {"instance_id":"s1BI"} and parse(R"("host":"h")") sends
        // {"host":"h","instance_id":"s1BI"}. The BI suffix makes every default parse a back test.
        config_->parseConfigJson(directory_, "{" + members + (hasId ? "" : separator + "\"instance_id\":\"s1BI\"") + "}");
    }

    // The message of the StrategyException that `steps` raise; empty when none is raised.
    template <typename Steps>
    static std::string strategyErrorOf(Steps steps, int32_t* code = nullptr) {
        // Only StrategyException is caught. Any other exception escapes and fails the calling
        // test.
        try {
            steps();
        } catch (const ryn::StrategyException& error) {
            // The code is written only when an error is caught. A caller's starting value, such as
            // the -7 in EmptyOrOneLetterInstanceIdFails, therefore shows whether the error set it.
            if (code != nullptr) *code = error.getErrCode();
            return error.what();
        }
        return std::string();
    }

    // Its path() is the configuration directory that every test parses against and writes its
    // files into.
    kolvex3test::ScratchDirectory scratch_{"kolvex3-config"};
    std::string directory_;
    std::shared_ptr<StaticConfigManager> config_;
};

// Before any id is read, the document counts as a back test and not a real run, and the match
// period is "D" with 1.
TEST_F(StaticConfigManagerTest, FreshDocumentHoldsTheDefaults) {
    EXPECT_TRUE(config_->backTest);
    EXPECT_FALSE(config_->realRun);
    EXPECT_EQ(config_->timeOut, 15000);
    EXPECT_EQ(config_->socketRetryInterval, 3000);
    EXPECT_EQ(config_->fetchDataRetryCount, 60);
    EXPECT_EQ(config_->reconnectEveryTries, 5);
    EXPECT_EQ(config_->getMatchPeriod(), ryn::MatchPeriod("D", 1));
    const AlgoParam algoParam = config_->getAlgoParam();
    EXPECT_FALSE(algoParam.on);
    EXPECT_EQ(algoParam.avg_count, 5);
    EXPECT_EQ(algoParam.time_span, 0);
    EXPECT_EQ(algoParam.end_time, "145500");
    EXPECT_EQ(config_->port, 0);
    EXPECT_EQ(config_->dailyCloseTime, 0);
    EXPECT_TRUE(config_->instanceId.empty());
    EXPECT_TRUE(config_->logDir.empty());
    EXPECT_TRUE(config_->strategies.empty());
}

// unknown_key must be ignored without error. loglevel is stored upper-cased, so "debug" reads back
// as "DEBUG".
TEST_F(StaticConfigManagerTest, EveryKeyReachesItsMember) {
    parse(R"("loglevel":"debug","console":true,"host":"10.0.0.1","port":9001,)"
          R"("data_host":"10.0.0.2","data_port":9002,"bar_host":"10.0.0.3","bar_port":9003,)"
          R"("user":"alice","passwd":"pw","token":"tk","time_out":20000,)"
          R"("strategies":[{"name":"a","strategy":"s1"},{"name":"b","strategy":"s2"}],)"
          R"("instance_id":"st42SR","force_before_market_open":true,"force_intranet":true,)"
          R"("force_daily_close_time":"15:30","socket_retry_interval":500,)"
          R"("fetch_data_retry_count":7,"unknown_key":[1,2])");
    EXPECT_EQ(config_->logLevel, "DEBUG");
    EXPECT_TRUE(config_->console);
    EXPECT_EQ(config_->host, "10.0.0.1");
    EXPECT_EQ(config_->port, 9001);
    EXPECT_EQ(config_->dataHost, "10.0.0.2");
    EXPECT_EQ(config_->dataPort, 9002);
    EXPECT_EQ(config_->barHost, "10.0.0.3");
    EXPECT_EQ(config_->barPort, 9003);
    EXPECT_EQ(config_->user, "alice");
    EXPECT_EQ(config_->passwd, "pw");
    EXPECT_EQ(config_->token, "tk");
    EXPECT_EQ(config_->timeOut, 20000);
    EXPECT_EQ(config_->strategies.size(), 2u);
    EXPECT_EQ(config_->strategies["a"], "s1");
    EXPECT_EQ(config_->strategies["b"], "s2");
    EXPECT_EQ(config_->instanceId, "st42SR");
    EXPECT_EQ(config_->getStrategyId(), "st42SR");
    EXPECT_TRUE(config_->forceBeforeMarketOpen);
    EXPECT_TRUE(config_->forceIntranet);
    EXPECT_EQ(config_->dailyCloseTimeText, "15:30");
    // "15:30" becomes seconds since midnight: 15*3600 + 30*60 = 55800.
    EXPECT_EQ(config_->dailyCloseTime, 15 * 3600 + 30 * 60);
    EXPECT_EQ(config_->socketRetryInterval, 500);
    EXPECT_EQ(config_->fetchDataRetryCount, 7);
}

TEST_F(StaticConfigManagerTest, MissingKeysReadAsEmptyZeroOrFalse) {
    // The text sent is {"instance_id":"s1BI"}. Missing text, port and switch keys read as empty,
    // zero or false, while time_out and the retry settings keep their defaults instead of dropping
    // to zero.
    parse("");
    EXPECT_EQ(config_->logLevel, "");
    EXPECT_FALSE(config_->console);
    EXPECT_EQ(config_->host, "");
    EXPECT_EQ(config_->port, 0);
    EXPECT_EQ(config_->user, "");
    EXPECT_EQ(config_->timeOut, 15000);
    EXPECT_EQ(config_->dailyCloseTimeText, "");
    EXPECT_EQ(config_->dailyCloseTime, 0);
    EXPECT_EQ(config_->socketRetryInterval, 3000);
    EXPECT_EQ(config_->fetchDataRetryCount, 60);
}

// Any time_out under 15000 is raised to 15000, including a missing key, 0 and negatives. A real
// value is truncated, so 20000.9 gives 20000.
TEST_F(StaticConfigManagerTest, TimeOutIsNeverBelowItsFloor) {
    const struct {
        std::string members;
        int32_t expected;
    } cases[] = {
        {"", 15000},
        {R"("time_out":0)", 15000},
        {R"("time_out":-1)", 15000},
        {R"("time_out":14999)", 15000},
        {R"("time_out":15000)", 15000},
        {R"("time_out":20000)", 20000},
        {R"("time_out":20000.9)", 20000},
    };
    for (const auto& testCase : cases) {
        parse(testCase.members);
        EXPECT_EQ(config_->timeOut, testCase.expected) << testCase.members;
    }
}

// A value that is not positive leaves the current value rather than restoring the default. The
// third parse's -1 keeps the 1200 from the second, and its missing retry count keeps 9.
TEST_F(StaticConfigManagerTest, RetrySettingsKeepTheirValueUnlessPositive) {
    parse(R"("socket_retry_interval":0,"fetch_data_retry_count":-3)");
    EXPECT_EQ(config_->socketRetryInterval, 3000);
    EXPECT_EQ(config_->fetchDataRetryCount, 60);
    parse(R"("socket_retry_interval":1200,"fetch_data_retry_count":9)");
    parse(R"("socket_retry_interval":-1)");
    EXPECT_EQ(config_->socketRetryInterval, 1200);
    EXPECT_EQ(config_->fetchDataRetryCount, 9);
}

// The text is split on ':' with empty fields dropped, and exactly two fields are needed, otherwise
// the result is 0. "9:05" gives 9*3600 + 5*60 = 32700. In "0x0f:ab" the hours read as 15 and "ab"
// reads as 0. The raw text is kept either way.
TEST_F(StaticConfigManagerTest, DailyCloseTimeTakesExactlyHoursAndMinutes) {
    const struct {
        std::string text;
        int64_t expected;
    } cases[] = {
        {"15:30", 15 * 3600 + 30 * 60},
        {"9:05", 32700},
        {"15", 0},
        {"15:30:00", 0},
        {"", 0},
        {"25:99", 25 * 3600 + 99 * 60},  // no range check
        {"15::30", 15 * 3600 + 30 * 60},  // empty fields are dropped
        {"0x0f:ab", 15 * 3600},           // the framework's int reading
    };
    for (const auto& testCase : cases) {
        // Resetting for each case keeps an expected 0 from depending on what the previous case
        // stored.
        StaticConfigManager::resetInstance();
        config_ = StaticConfigManager::getInstance();
        parse(R"("force_daily_close_time":")" + testCase.text + "\"");
        EXPECT_EQ(config_->dailyCloseTime, testCase.expected) << testCase.text;
        EXPECT_EQ(config_->dailyCloseTimeText, testCase.text);
    }
}

// The suffix check is case-sensitive. A trailing "BI" means a back test and "SR" a real run, and
// anything else, "bi" included, is neither. The bare "BI" or "SR" counts too.
TEST_F(StaticConfigManagerTest, InstanceIdSuffixTellsTheRunKind) {
    const struct {
        std::string id;
        bool backTest;
        bool realRun;
    } cases[] = {
        {"strat01BI", true, false},
        {"strat01SR", false, true},
        {"strat01bi", false, false},
        {"strat01", false, false},
        {"BI", true, false},
        {"SR", false, true},
    };
    for (const auto& testCase : cases) {
        parse(R"("instance_id":")" + testCase.id + "\"");
        EXPECT_EQ(config_->backTest, testCase.backTest) << testCase.id;
        EXPECT_EQ(config_->realRun, testCase.realRun) << testCase.id;
        // getEventResName returns the id only for a back test and is empty otherwise.
        EXPECT_EQ(config_->getEventResName(), testCase.backTest ? testCase.id : "") << testCase.id;
    }
}

// The first call bypasses parse() so that no default id is added. The resulting error carries code
// 0.
TEST_F(StaticConfigManagerTest, EmptyOrOneLetterInstanceIdFails) {
    int32_t code = -7;
    EXPECT_EQ(strategyErrorOf([&] { config_->parseConfigJson(directory_, R"({"host":"h"})"); }, &code),
              "InstantsId is empty");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(strategyErrorOf([&] { parse(R"("instance_id":"")"); }), "InstantsId is empty");

    // A one-letter id is reported on stdout, with the function name and "InstantsId=X", before the
    // exception is raised.
    testing::internal::CaptureStdout();
    const std::string message = strategyErrorOf([&] { parse(R"("instance_id":"X","host":"early","force_intranet":true)"); });
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(message, "InstantsId error");
    EXPECT_NE(output.find("ryn::StaticConfigManager::parseConfigJson::"), std::string::npos) << output;
    EXPECT_NE(output.find("]|InstantsId=X\n"), std::string::npos) << output;
    // A text that fails stores none of its keys, also those read before the id.
    EXPECT_EQ(config_->host, "");
    EXPECT_FALSE(config_->forceIntranet);
}

// The message is "Strategy load json:" followed by the text with passwd and token values replaced
// by "***", then ", error. :" and the system error text for -1. The code is -1.
TEST_F(StaticConfigManagerTest, MalformedTextFailsWithTheSecretsHidden) {
    const std::string text = R"({"user":"bob","passwd":"hunter2","token":"T0KEN", "port":})";
    int32_t code = 0;
    const std::string message = strategyErrorOf([&] { config_->parseConfigJson(directory_, text); }, &code);
    EXPECT_EQ(message, std::string(R"(Strategy load json:{"user":"bob","passwd":"***","token":"***", "port":}, error. :)") +
                           sdkzif::TC_Exception::getSystemErrorText(-1));
    EXPECT_EQ(code, -1);
    EXPECT_EQ(message.find("hunter2"), std::string::npos);
    EXPECT_EQ(message.find("T0KEN"), std::string::npos);
    // Nor is its directory.
    EXPECT_EQ(config_->confDir, "");
}

// Each text is broken right around a secret key: a missing colon, '=', a comment before the colon,
// or an escaped key name. The secret must still be hidden in the message.
TEST_F(StaticConfigManagerTest, MalformedSecretMembersNeverShowTheSecret) {
    for (const std::string text : {R"({"user":"bob","passwd" "hunter2"})", "{\"user\":\"bob\",\n\"token\" = \"hunter2\"\n}",
                                   R"({"passwd" /* pw */ : "hunter2" "x"})", R"({"p\u0061sswd":"hunter2",})"}) {
        const std::string message = strategyErrorOf([&] { config_->parseConfigJson(directory_, text); });
        EXPECT_EQ(message.rfind("Strategy load json:{", 0), 0u) << message;
        EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
    }
}

// Five thousand nested arrays fail as malformed text with the strategy message rather than as a
// library error.
TEST_F(StaticConfigManagerTest, DeepNestingIsRejectedAsMalformed) {
    const std::string text = "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_EQ(strategyErrorOf([&] { config_->parseConfigJson(directory_, text); }).rfind("Strategy load json:{", 0), 0u);
}

// Type mismatches surface as the JSON library's exception, not as StrategyException. Keys that
// come before the bad one are not stored.
TEST_F(StaticConfigManagerTest, WrongTypesRaiseTheLibraryError) {
    // A port written as a text: the keys before it are not stored either.
    EXPECT_THROW(parse(R"("loglevel":"info","console":true,"host":"h1","port":"8080")"), std::exception);
    EXPECT_EQ(config_->logLevel, "");
    EXPECT_FALSE(config_->console);
    EXPECT_EQ(config_->host, "");
    EXPECT_EQ(config_->port, 0);

    const std::vector<std::string> badTexts = {
        R"([1,2])",                                              // root not an object
        R"({"user":{"a":1},"instance_id":"xxBI"})",               // object where a text is expected
        R"({"time_out":1e12,"instance_id":"xxBI"})",              // real outside int32
        R"({"strategies":[{"name":"a"},5],"instance_id":"xxBI"})",  // element of another type
    };
    // StrategyException is caught first so that it is told apart from any other std::exception.
    for (const std::string& text : badTexts) {
        bool strategyError = false;
        bool libraryError = false;
        try {
            config_->parseConfigJson(directory_, text);
        } catch (const ryn::StrategyException&) {
            strategyError = true;
        } catch (const std::exception&) {
            libraryError = true;
        }
        EXPECT_FALSE(strategyError) << text;
        EXPECT_TRUE(libraryError) << text;
    }
}

TEST_F(StaticConfigManagerTest, LibraryConversionsOfScalars) {
    // The library converts scalars. The number 12 becomes the text "12", true becomes port 1, 2
    // becomes console true, false becomes the text "false", and 16000.7 is truncated to 16000,
    // which is above the floor.
    parse(R"("host":12,"port":true,"console":2,"user":false,"time_out":16000.7)");
    EXPECT_EQ(config_->host, "12");
    EXPECT_EQ(config_->port, 1);
    EXPECT_TRUE(config_->console);
    EXPECT_EQ(config_->user, "false");
    EXPECT_EQ(config_->timeOut, 16000);
}

TEST_F(StaticConfigManagerTest, StrategiesAreReadOnlyFromAnArray) {
    // A duplicate name takes the later strategy. null is skipped, while {} adds an empty name with
    // an empty strategy. That gives two entries, "a" and "".
    parse(R"("strategies":[{"name":"a","strategy":"s1"},{"name":"a","strategy":"s2"},null,{}])");
    EXPECT_EQ(config_->strategies.size(), 2u);
    EXPECT_EQ(config_->strategies["a"], "s2");
    EXPECT_EQ(config_->strategies[""], "");

    StaticConfigManager::resetInstance();
    config_ = StaticConfigManager::getInstance();
    // A strategies value that is not an array is ignored, leaving the map empty.
    parse(R"("strategies":{"name":"a","strategy":"s1"})");
    parse(R"("strategies":"a")");
    EXPECT_TRUE(config_->strategies.empty());
}

// The second parse overwrites host and resets the missing port to 0. Strategies from both parses
// are merged, and the retry interval keeps 100 because the key is missing. The id "idSR" switches
// the document from back test to real run.
TEST_F(StaticConfigManagerTest, SecondParseOverwritesKeysAndKeepsOtherStrategies) {
    parse(R"("host":"h1","port":1,"strategies":[{"name":"a","strategy":"s1"}],"socket_retry_interval":100)");
    parse(R"("host":"h2","strategies":[{"name":"b","strategy":"s2"}],"instance_id":"idSR")");
    EXPECT_EQ(config_->host, "h2");
    EXPECT_EQ(config_->port, 0);
    EXPECT_EQ(config_->strategies["a"], "s1");
    EXPECT_EQ(config_->strategies["b"], "s2");
    EXPECT_EQ(config_->socketRetryInterval, 100);
    EXPECT_FALSE(config_->backTest);
    EXPECT_TRUE(config_->realRun);
}

// With the trailing separator, logs/ and data/ sit beside the configuration directory. Without it
// they sit beneath it. Only the data directory is created.
TEST_F(StaticConfigManagerTest, DirectoriesLieUnderTheConfigurationDirectory) {
    const std::string withoutSeparator = scratch_.path() + "/conf";
    ASSERT_TRUE(TC_FileUtil::makeDirs(withoutSeparator));
    const struct {
        std::string directory;
        std::string base;
    } cases[] = {
        {directory_, scratch_.path()},
        {withoutSeparator, withoutSeparator},
    };
    for (const auto& testCase : cases) {
        config_->parseConfigJson(testCase.directory, R"({"instance_id":"aaBI"})");
        EXPECT_EQ(config_->confDir, testCase.directory);
        EXPECT_EQ(config_->getConfPath(), testCase.directory);
        EXPECT_EQ(config_->logDir, testCase.base + "/logs/");
        EXPECT_EQ(config_->dataDir, testCase.base + "/data/");
        EXPECT_EQ(config_->getDataPath(), config_->dataDir);
        EXPECT_TRUE(TC_FileUtil::exists(config_->dataDir, TC_FileUtil::kDirectoryMask));
        // The log set-up makes the log directory.
        EXPECT_FALSE(TC_FileUtil::exists(config_->logDir, TC_FileUtil::kDirectoryMask));
    }
}

TEST_F(StaticConfigManagerTest, LoadConfigParsesWithTheFilesDirectory) {
    const std::string file = scratch_.path() + "/run.json";
    ASSERT_EQ(TC_FileUtil::writeAll(file, R"({"host":"h","instance_id":"runBI"})"), 0);
    // loadConfig uses the file's directory, with a trailing '/', as the configuration directory.
    config_->loadConfig(file);
    EXPECT_EQ(config_->host, "h");
    EXPECT_EQ(config_->confDir, scratch_.path() + "/");
    EXPECT_EQ(config_->logDir, scratch_.path() + "/logs/");
    EXPECT_EQ(config_->dataDir, scratch_.path() + "/data/");
}

TEST_F(StaticConfigManagerTest, LoadConfigOfABareNameUsesTheWorkingDirectory) {
    ASSERT_EQ(TC_FileUtil::writeAll(scratch_.path() + "/run.json", R"({"instance_id":"runBI"})"), 0);
    char previous[PATH_MAX] = {};
    ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
    // The working directory is changed only around the call and restored before the checks. The
    // data directory, taken as "./data/", is created relative to the working directory at load
    // time, so it appears under the scratch directory.
    ASSERT_EQ(::chdir(scratch_.path().c_str()), 0);
    config_->loadConfig("run.json");
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(config_->confDir, "./");
    EXPECT_EQ(config_->logDir, "./logs/");
    EXPECT_EQ(config_->dataDir, "./data/");
    EXPECT_TRUE(TC_FileUtil::exists(scratch_.path() + "/data", TC_FileUtil::kDirectoryMask));
}

// A missing file fails like an empty text: the message has nothing between "json:" and ", error."
// and the code is -1. An empty path also raises.
TEST_F(StaticConfigManagerTest, LoadConfigOfAMissingFileFailsAsAnEmptyText) {
    int32_t code = 0;
    EXPECT_EQ(strategyErrorOf([&] { config_->loadConfig(scratch_.path() + "/absent.json"); }, &code),
              "Strategy load json:, error. :" + sdkzif::TC_Exception::getSystemErrorText(-1));
    EXPECT_EQ(code, -1);
    EXPECT_NE(strategyErrorOf([&] { config_->loadConfig(""); }), "");
}

TEST_F(StaticConfigManagerTest, InitRunsTheInstalledDataManagerCreator) {
    int32_t created = 0;
    // install returns the creator it replaces, which is put back at the end so other tests see the
    // same creator. init returns true whether or not a creator is installed, and the creator runs
    // once per init while installed, giving 2.
    const ryn::DataManagerCreator::Creator previous = ryn::DataManagerCreator::install(nullptr);
    EXPECT_TRUE(config_->init());  // nothing installed: still true
    ryn::DataManagerCreator::install([&created] { ++created; });
    EXPECT_TRUE(config_->init());
    EXPECT_TRUE(config_->init());
    ryn::DataManagerCreator::install(nullptr);
    EXPECT_TRUE(config_->init());
    EXPECT_EQ(created, 2);
    ryn::DataManagerCreator::install(previous);
}

TEST_F(StaticConfigManagerTest, ResetGivesAFreshDocumentAndOldHoldersKeepTheirs) {
    parse(R"("host":"h1","instance_id":"liveXX")");
    const std::shared_ptr<StaticConfigManager> old = config_;
    // Reset makes a new document, while the old shared pointer keeps the previous one alive with
    // its values.
    StaticConfigManager::resetInstance();
    config_ = StaticConfigManager::getInstance();
    EXPECT_NE(config_.get(), old.get());
    EXPECT_TRUE(config_->backTest);
    EXPECT_EQ(config_->host, "");
    EXPECT_EQ(old->host, "h1");
}

TEST_F(StaticConfigManagerTest, UserRouterIsKeptAsACopy) {
    algo::UserRouter router;
    router.user.id = "u-1";
    router.btNode.host = "bt.example";
    router.runRealNode.port = 7001;
    // The router is stored as a copy, so changing the local one afterwards does not show in
    // getUserRouter.
    config_->setUserRouter(router);
    router.user.id = "changed";
    const algo::UserRouter stored = config_->getUserRouter();
    EXPECT_EQ(stored.user.id, "u-1");
    EXPECT_EQ(stored.btNode.host, "bt.example");
    EXPECT_EQ(stored.runRealNode.port, 7001);
}

}  // namespace
