// The login against the login test peer, the password digest, the endpoint texts, and that no
// secret reaches a log line or the console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "codec/TteWriter.h"
#include "common/GlobalEnv.h"
#include "peers/LoginPeer.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/LoggedOutput.h"
#include "support/ScratchDirectory.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"

namespace {

using kolvex3test::LoginPeer;
using ryn::DataManager;

// Turns the writer's bytes into lowercase hex, high nibble first, so an encoded request can be
// compared as text; a byte 0x3A, for instance, gives "3" then "a".
std::string hexOf(const sdkzif::TteWriter& writer) {
    static const char* const digits = "0123456789abcdef";
    std::string hex;
    for (uint64_t i = 0; i < writer.getLength(); ++i) {
        const auto byte = static_cast<unsigned char>(writer.getBuffer()[i]);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

TEST(DataManagerLogin, PasswordDigest) {
    // Each password maps to a fixed 32-character lowercase hex digest while the salt setting keeps
    // its default; the salt test below shows that changing the salt changes it.
    EXPECT_EQ(DataManager::encodePassword("123456"), "0730f7c495f3caad14954273ca030de1");
    EXPECT_EQ(DataManager::encodePassword("abc"), "51dc0f49cdffeaa2c6cf0f47b0708af3");
}

TEST(DataManagerLogin, RequestEncodingLeavesEmptyFieldsAndTheFlagOut) {
    // The login request of user "u" without password and token: tag 0 "u", tag 3 the version.
    algo::UserRouterReq request;
    request.user = "u";
    // The same version text the login sends, as the expected request further down shows.
    request.version = "1.0.1664";
    sdkzif::TteWriter writer;
    request.writeTo(writer);
    // The two adjacent literals are the user field and the version field; the empty password and
    // token and the flag add no bytes.
    EXPECT_EQ(hexOf(writer), "06017536" "08312e302e31363634");
}

TEST(DataManagerLogin, AnsweredLoginFillsTheRouterAndSendsTheDigest) {
    LoginPeer peer;
    peer.setEndpoints(7001, 7002, 7003);
    algo::UserRouter router;
    // A return of 0 means the peer answered. The router then carries the peer's user record, and
    // the bar endpoint is the peer's second port joined to the host the login used.
    ASSERT_EQ(DataManager::getUserRouterInfoSync("trader", "123456", "tok", "127.0.0.1", peer.port(), router), 0);
    EXPECT_EQ(router.user.id, LoginPeer::kUserId);
    EXPECT_EQ(router.user.maxFactorCount, LoginPeer::kMaxFactorCount);
    EXPECT_EQ(router.btNode.exBarEndPoint, "127.0.0.1:7002");

    // The peer records exactly one request, and its password field holds the digest rather than
    // the plain password.
    const auto requests = peer.loginRequests();
    ASSERT_EQ(requests.size(), 1u);
    algo::UserRouterReq expected;
    expected.user = "trader";
    expected.password = "0730f7c495f3caad14954273ca030de1";
    expected.version = "1.0.1664";
    expected.token = "tok";
    EXPECT_EQ(requests[0], expected);
}

TEST(DataManagerLogin, EmptyCredentialsAreLeftOut) {
    LoginPeer peer;
    algo::UserRouter router;
    ASSERT_EQ(DataManager::getUserRouterInfoSync("", "", "", "127.0.0.1", peer.port(), router), 0);
    const auto requests = peer.loginRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].user.empty());
    EXPECT_TRUE(requests[0].password.empty());
    EXPECT_TRUE(requests[0].token.empty());
    // Even with every credential empty, a request is still sent, and boolValue2 arrives set.
    EXPECT_TRUE(requests[0].boolValue2);
}

TEST(DataManagerLogin, FailuresReturnTheirCodeAndLeaveTheRouterUntouched) {
    struct Case {
        const char* name;
        void (*knob)(LoginPeer&);
        int32_t code;
        const char* line;
    };
    // A silent peer and a refused connection both end with 9999 and the same console line. A
    // result code from the peer is returned as it is.
    const Case cases[] = {
        {"silence", [](LoginPeer& peer) { peer.setSilent(true); }, 9999, "user login failed! user = trader | ret = 9999"},
        {"refused connection", [](LoginPeer& peer) { peer.setRefuse(true); }, 9999,
         "user login failed! user = trader | ret = 9999"},
        {"result code", [](LoginPeer& peer) { peer.setResultCode(1); }, 1, "user login failed!user = trader | ret = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginPeer peer;
        c.knob(peer);
        algo::UserRouter router;
        // A marker value that must survive every failure, showing that the router is written only
        // on success.
        router.user.id = "untouched";
        // The failure line is checked on the console, so standard output is captured around the
        // call.
        testing::internal::CaptureStdout();
        const auto started = std::chrono::steady_clock::now();
        const int32_t code = DataManager::getUserRouterInfoSync("trader", "pw", "", "127.0.0.1", peer.port(), router);
        const auto waited = std::chrono::steady_clock::now() - started;
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(router.user.id, "untouched");
        EXPECT_NE(console.find(c.line), std::string::npos) << console;
        // The login's own limit is 3 s; only a login that ignores it waits a minute.
        EXPECT_LT(waited, std::chrono::seconds(60));
    }
}

TEST(DataManagerLogin, NoSecretReachesALogLineOrTheConsole) {
    const std::string password = "my-password-42";
    const std::string token = "my-token-42";
    const std::string digest = DataManager::encodePassword(password);
    // At DEBUG every log line the three logins write is captured, so a secret logged at any level
    // would be caught.
    sdkzif::globalLogger().setLogLevel("DEBUG");
    testing::internal::CaptureStdout();  // before the log set-up every log line goes there too
    {
        LoginPeer peer;
        algo::UserRouter router;
        // The three logins cover success, a refusing result code and a silent peer, each with its
        // own logging path.
        EXPECT_EQ(DataManager::getUserRouterInfoSync("trader", password, token, "127.0.0.1", peer.port(), router), 0);
        peer.setResultCode(1);
        EXPECT_EQ(DataManager::getUserRouterInfoSync("trader", password, token, "127.0.0.1", peer.port(), router), 1);
        peer.setSilent(true);
        EXPECT_EQ(DataManager::getUserRouterInfoSync("trader", password, token, "127.0.0.1", peer.port(), router),
                  9999);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    // The router line must appear, which proves the capture did see the login's logging before any
    // secret is looked for.
    EXPECT_NE(output.find("user router info: "), std::string::npos) << output;
    for (const std::string& secret :
         {password, token, digest, std::string(LoginPeer::kReplyPassword), std::string(LoginPeer::kReplyToken)}) {
        EXPECT_EQ(output.find(secret), std::string::npos) << secret;
    }
}

TEST(DataManagerLogin, SaltIsASettingWithTheBuiltInDefault) {
    // Changing the salt must change the digest; the default is put back at the end, because the
    // other digest checks rely on it.
    const auto config = ryn::StaticConfigManager::getInstance();
    EXPECT_EQ(config->passwordSalt, "kormest");
    config->passwordSalt = "other";
    EXPECT_NE(DataManager::encodePassword("123456"), "0730f7c495f3caad14954273ca030de1");
    config->passwordSalt = "kormest";
}

TEST(DataManagerLogin, EndpointTexts) {
    struct Case {
        const char* text;
        const char* host;
        int32_t port;
    };
    // Each case starts from the endpoint "old:1".
    const Case cases[] = {
        {"srv:0x1F90", "srv", 8080}, {"srv:9000", "srv", 9000}, {"srv::9000", "srv", 9000},
        {"srv", "old", 1},           {"a:b:c", "old", 1},       {":9000", "old", 1},
    };
    for (const Case& c : cases) {
        // A fresh instance per case, so each starts from "old:1" alone.
        DataManager::resetInstance();
        const auto manager = DataManager::getInstance();
        manager->setExEndPoint("old:1", "old:1");
        // The data endpoint gets a "d" prefix, making it differ from the bar endpoint under check.
        // A text that can't be split into a host and a port leaves the old bar endpoint in place,
        // while a hex port text is read as its value.
        manager->setExEndPoint(c.text, std::string("d") + c.text);
        EXPECT_EQ(manager->getBarHost(), c.host) << c.text;
        EXPECT_EQ(manager->getBarPort(), c.port) << c.text;
    }
    const auto manager = DataManager::getInstance();
    // The second argument sets the data host and port, split at the colon like the bar endpoint.
    manager->setExEndPoint("b:1", "data:2");
    EXPECT_EQ(manager->getDataHost(), "data");
    EXPECT_EQ(manager->getDataPort(), 2);
}

TEST(DataManagerLogin, LogLevelByName) {
    auto& logger = sdkzif::globalLogger();
    logger.setLogLevel("INFO");
    // Names match without regard to case. After "trace" the level still reads DEBUG.
    DataManager::setLogLevel("debug");
    EXPECT_EQ(logger.getLevel(), sdkzif::LOG_LEVEL_DEBUG);
    DataManager::setLogLevel("trace");
    EXPECT_EQ(logger.getLevel(), sdkzif::LOG_LEVEL_DEBUG);
    DataManager::setLogLevel("Error");
    EXPECT_EQ(logger.getLevel(), sdkzif::LOG_LEVEL_ERROR);
    // Puts the level back to DEBUG, the level the rest of the process's tests run at.
    logger.setLogLevel("DEBUG");
}

// Puts the process's logging back as the other tests of the process expect it after the log
// set-up has switched it to files: lines written at once to standard output, with the head they
// had.
class LoggingToStandardOutputAfterwards {
public:
    // Remembers whether log heads carried the level before the set-up. The destructor sends
    // logging back to standard output and restores that flag.
    LoggingToStandardOutputAfterwards()
        : _hadLevelInHead(sdkzif::globalLogger().hasFlag(sdkzif::TC_DefaultLogger::HAS_LEVEL)) {}
    ~LoggingToStandardOutputAfterwards() {
        kolvex3test::logToStandardOutput();
        sdkzif::globalLogger().modFlag(sdkzif::TC_DefaultLogger::HAS_LEVEL, _hadLevelInHead);
    }

private:
    const bool _hadLevelInHead;
};

// It switches the process's logging to files, and back afterwards: the set-up itself runs once
// per process.
TEST(DataManagerLogin, LogSetUpRunsOncePerProcess) {
    kolvex3test::ScratchDirectory directory("datamanager-log");
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof(previous)), nullptr);
    // The set-up's log directory is looked for under the working directory, so the test moves into
    // a scratch directory and moves back at the end.
    ASSERT_EQ(::chdir(directory.path().c_str()), 0);
    {
        LoggingToStandardOutputAfterwards restore;
        // The first call does the set-up and returns true, while a second in the same process
        // returns false.
        EXPECT_TRUE(DataManager::initLog());
        EXPECT_FALSE(DataManager::initLog());
    }
    // Checked after `restore` has sent logging back to standard output.
    EXPECT_TRUE(sdkzif::TC_FileUtil::exists(directory.path() + "/log", sdkzif::TC_FileUtil::kDirectoryMask));
    ASSERT_EQ(::chdir(previous), 0);
}

}  // namespace
