// The peers run as one program: started with a scenario, they write their ports to the port
// file, a back-test starts through the engine's configuration entry with the login's address
// alone (the login's router points at the other peers) and replays to its end, and the program
// ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "peers/FixtureData.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "support/EngineTestProcess.h"
#include "support/RecordingStrategy.h"
#include "support/ScratchDirectory.h"

extern char** environ;

namespace kolvex3test {
namespace {

using namespace std::chrono_literals;

constexpr auto WAIT = 60s;

// What a strategy sets in its initialisation: the pre-market time, its symbols (the peers'
// quoted stocks) and the match interval.
class SampleStrategy : public RecordingStrategy {
public:
    void onInitialize() override {
        RecordingStrategy::onInitialize();
        const auto config = ryn::StaticConfigManager::getInstance();
        config->setPreMarketTime("09:00");
        const std::vector<std::string> stocks = fixture::stockSymbols();
        config->setSymbols("main", std::vector<std::string>(stocks.begin(), stocks.begin() + 3));
        config->setMatchInterval(60);
    }
};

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

// Ends the program when a failed assertion leaves the test early: a program left running keeps
// the test's output open, and the test runner would wait for it.
struct ProgramGuard {
    pid_t pid = 0;
    ~ProgramGuard() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

TEST(PeersProgram, ServesABackTestReplayAndEndsOnSigterm) {
    const EngineTestProcess engineProcess;
    const FreshConfigurationAfterwards freshConfiguration;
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
    ProgramGuard guard{child};

    std::map<std::string, int32_t> ports;
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while ((ports = readPorts(portFile)).size() < 4 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(ports.size(), 4u);
    for (const char* name : {"login", "strategy", "data", "bar"}) EXPECT_GT(ports[name], 0) << name;

    auto engine = std::make_shared<SampleStrategy>();
    testing::internal::CaptureStdout();
    const std::string config = R"({"instance_id": "PROGRAMBI", "user": "trader", "passwd": "secret",
        "host": "127.0.0.1", "loglevel": "NONE", "port": )" + std::to_string(ports["login"]) + "}";
    EXPECT_EQ(engine->initByConfig(scratch.path(), config), 0);
    auto loop = std::async(std::launch::async, [&] { return engine->waitForShutdown(); });
    const bool loopEnded = loop.wait_for(WAIT) == std::future_status::ready;
    const std::string output = testing::internal::GetCapturedStdout();
    if (!loopEnded) engine->exitStrategy(1, true);
    ASSERT_TRUE(loopEnded) << output;
    EXPECT_NE(output.find("quoteCount                    24\n"), std::string::npos) << output;
    EXPECT_EQ(engine->calls().back(), "onTerminate");

    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    guard.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace kolvex3test
