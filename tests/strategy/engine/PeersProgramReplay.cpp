// The peers run as one program: started with a scenario, they write their ports to the port
// file, a back-test replay runs through the engine against the strategy server among them, and
// the program ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "event/EventNames.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/RecordingStrategy.h"
#include "support/ScratchDirectory.h"
#include "util/TC_Logger.h"

extern char** environ;

namespace kolvex3test {
namespace {

using namespace std::chrono_literals;

constexpr auto WAIT = 60s;

std::map<std::string, int32_t> readPorts(const std::string& path) {
    std::map<std::string, int32_t> ports;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) ports[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
    }
    return ports;
}

TEST(PeersProgram, ServesABackTestReplayAndEndsOnSigterm) {
    ryn::initEventNamesAndErrorMessages();
    ryn::DataManager::installCreator();
    sdkzif::globalLogger().setLogLevel("NONE");
    ScratchDirectory scratch("peers-program");
    const std::string portFile = scratch.path() + "/ports";
    const std::string program = std::string(KOLVEX3_BINARY_DIR) + "/tests/kolvex3_peers";
    std::vector<std::string> arguments = {program,      "--scenario",  "backtest",  "--days",        "2",
                                          "--symbols",  "3",           "--port-file", portFile,
                                          "--strategy-id", "PROGRAMBI"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    std::map<std::string, int32_t> ports;
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while ((ports = readPorts(portFile)).size() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_GT(ports["data"], 0);
    EXPECT_GT(ports["bar"], 0);

    const auto config = ryn::StaticConfigManager::getInstance();
    config->user = "trader";
    config->setInstanceId("PROGRAMBI");
    config->setMatchInterval(60);
    auto engine = std::make_shared<RecordingStrategy>();
    testing::internal::CaptureStdout();
    engine->initStrategyNet("trader", "127.0.0.1", ports["strategy"]);
    EXPECT_EQ(engine->initStrategyInfo(), 0);
    EXPECT_EQ(engine->prepareEvent(), 0);
    auto loop = std::async(std::launch::async, [&] { return engine->waitForShutdown(); });
    ASSERT_EQ(loop.wait_for(WAIT), std::future_status::ready);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("quoteCount                    24\n"), std::string::npos) << output;
    EXPECT_EQ(engine->calls().back(), "onTerminate");

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace kolvex3test
