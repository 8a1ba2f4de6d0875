// A configuration text that fails part-way (malformed, a value of the wrong type after good
// ones, no usable instance id, a missing file) leaves the configuration document exactly as it
// was, so that a corrected start after a failed one begins from what a first start finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "strategy/config/StaticConfigManager.h"
#include "support/ScratchDirectory.h"
#include "util/TC_FileUtil.h"

namespace kolvex3test::static_config_failed_parse {

using ryn::StaticConfigManager;
using Fields = std::map<std::string, std::string>;

std::string text(bool value) { return value ? "true" : "false"; }
std::string text(int64_t value) { return std::to_string(value); }
std::string text(const std::string& value) { return value; }

std::string text(const std::unordered_map<std::string, std::string>& entries) {
    std::vector<std::string> sorted;
    for (const auto& entry : entries) sorted.push_back(entry.first + "=" + entry.second);
    std::sort(sorted.begin(), sorted.end());
    std::string joined;
    for (const std::string& each : sorted) joined += each + ";";
    return joined;
}

// Every value a configuration text can set, by member name, so that two documents compare field
// by field and a difference names its field.
Fields fieldsOf(const StaticConfigManager& config) {
    return {
        {"instanceId", text(config.instanceId)},
        {"backTest", text(config.backTest)},
        {"realRun", text(config.realRun)},
        {"logLevel", text(config.logLevel)},
        {"logDir", text(config.logDir)},
        {"console", text(config.console)},
        {"host", text(config.host)},
        {"port", text(int64_t{config.port})},
        {"barHost", text(config.barHost)},
        {"barPort", text(int64_t{config.barPort})},
        {"dataHost", text(config.dataHost)},
        {"dataPort", text(int64_t{config.dataPort})},
        {"dataDir", text(config.dataDir)},
        {"confDir", text(config.confDir)},
        {"user", text(config.user)},
        {"passwd", text(config.passwd)},
        {"token", text(config.token)},
        {"passwordSalt", text(config.passwordSalt)},
        {"strategies", text(config.strategies)},
        {"forceBeforeMarketOpen", text(config.forceBeforeMarketOpen)},
        {"forceIntranet", text(config.forceIntranet)},
        {"timeOut", text(int64_t{config.timeOut})},
        {"dailyCloseTimeText", text(config.dailyCloseTimeText)},
        {"dailyCloseTime", text(config.dailyCloseTime)},
        {"socketRetryInterval", text(int64_t{config.socketRetryInterval})},
        {"fetchDataRetryCount", text(int64_t{config.fetchDataRetryCount})},
        {"reconnectEveryTries", text(int64_t{config.reconnectEveryTries})},
    };
}

// A document that a first parse filled with a value other than the default in every key, and a
// live instance id, so that a failing text that stored any of its keys shows.
constexpr const char* kFirstText =
    R"({"loglevel":"info","console":true,"host":"10.0.0.1","port":9001,)"
    R"("data_host":"10.0.0.2","data_port":9002,"bar_host":"10.0.0.3","bar_port":9003,)"
    R"("user":"alice","passwd":"pw","token":"tk","password_salt":"salt1","time_out":20000,)"
    R"("strategies":[{"name":"a","strategy":"s1"}],"instance_id":"firstSR",)"
    R"("force_before_market_open":true,"force_intranet":true,"force_daily_close_time":"15:30",)"
    R"("socket_retry_interval":500,"fetch_data_retry_count":7})";

class StaticConfigFailedParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticConfigManager::getInstance();
        StaticConfigManager::resetInstance();
        config_ = StaticConfigManager::getInstance();
        config_->parseConfigJson(scratch_.path() + "/first/", kFirstText);
    }

    void TearDown() override { StaticConfigManager::resetInstance(); }

    // True when `steps` raised (the document's own error or the JSON library's).
    template <typename Steps>
    static bool raises(Steps steps) {
        try {
            steps();
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }

    ScratchDirectory scratch_{"kolvex3-config-failed"};
    std::shared_ptr<StaticConfigManager> config_;
};

TEST_F(StaticConfigFailedParseTest, ATextThatFailsPartWayLeavesEveryValueAsItWas) {
    const std::pair<const char*, std::string> cases[] = {
        {"malformed", R"({"host":"10.9.9.9","port":1,)"},
        {"root not an object", R"([{"host":"10.9.9.9"}])"},
        {"port as a text after good keys",
         R"({"loglevel":"debug","console":false,"host":"10.9.9.9","port":"8080","instance_id":"nextBI"})"},
        {"secrets and salt, then a text where an int is expected",
         R"({"user":"bob","passwd":"pw2","token":"tk2","password_salt":"pepper","time_out":"soon",)"
         R"("instance_id":"nextBI"})"},
        {"a strategy list whose second element is not an object",
         R"({"host":"10.9.9.9","time_out":30000,"strategies":[{"name":"b","strategy":"s2"},5],)"
         R"("instance_id":"nextBI"})"},
        {"no instance id after good keys", R"({"host":"10.9.9.9","strategies":[{"name":"a","strategy":"s9"}]})"},
        {"a one-letter instance id", R"({"host":"10.9.9.9","instance_id":"X","force_intranet":false})"},
        {"a bad retry setting after the instance id and the switches",
         R"({"instance_id":"nextBI","force_before_market_open":false,"force_intranet":false,)"
         R"("force_daily_close_time":"10:00","socket_retry_interval":"soon"})"},
        {"a bad retry count after a good retry interval",
         R"({"instance_id":"nextBI","socket_retry_interval":100,"fetch_data_retry_count":[1]})"},
    };
    const Fields before = fieldsOf(*config_);
    const std::string otherDirectory = scratch_.path() + "/other/";
    for (const auto& [what, failingText] : cases) {
        EXPECT_TRUE(raises([&] { config_->parseConfigJson(otherDirectory, failingText); })) << what;
        EXPECT_EQ(fieldsOf(*config_), before) << what;
    }
}

TEST_F(StaticConfigFailedParseTest, AMissingFileOrAFileThatFailsPartWayLeavesEveryValueAsItWas) {
    const std::string failingFile = scratch_.path() + "/failing.json";
    ASSERT_EQ(sdkzif::TC_FileUtil::writeAll(failingFile, R"({"host":"10.9.9.9","port":"8080","instance_id":"nextBI"})"),
              0);
    const Fields before = fieldsOf(*config_);
    for (const std::string& file : {scratch_.path() + "/absent/config.json", failingFile}) {
        EXPECT_TRUE(raises([&] { config_->loadConfig(file); })) << file;
        EXPECT_EQ(fieldsOf(*config_), before) << file;
    }
}

// The retry after a failed parse: the same values as the corrected text alone gives a fresh
// document, nothing of the failed text among them.
TEST_F(StaticConfigFailedParseTest, ACorrectedParseAfterAFailedOneGivesWhatAFirstParseGives) {
    const std::string directory = scratch_.path() + "/retry/";
    const std::string corrected = R"({"host":"127.0.0.1","port":7000,"instance_id":"retryBI"})";
    StaticConfigManager::resetInstance();
    config_ = StaticConfigManager::getInstance();
    config_->parseConfigJson(directory, corrected);
    const Fields firstStart = fieldsOf(*config_);

    StaticConfigManager::resetInstance();
    config_ = StaticConfigManager::getInstance();
    EXPECT_TRUE(raises([&] {
        config_->parseConfigJson(
            directory, R"({"host":"127.0.0.1","password_salt":"pepper","strategies":[{"name":"a","strategy":"s1"}],)"
                       R"("instance_id":"retryBI","force_daily_close_time":"10:00","socket_retry_interval":1,)"
                       R"("fetch_data_retry_count":"many"})");
    }));
    config_->parseConfigJson(directory, corrected);
    EXPECT_EQ(fieldsOf(*config_), firstStart);
}

}  // namespace kolvex3test::static_config_failed_parse
