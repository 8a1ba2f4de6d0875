// The test peers as one program, for the README's run command, the end-to-end tests and the
// benchmarks: the login service, the strategy server, the data host and the bar host on loopback,
// all on the shared fixture data set. The login's router points every node at the other three,
// so a strategy configured with the login's port alone runs against them. The ports they listen on are written to the port file, one "name=port" line
// each, once all of them listen; the program runs until SIGINT or SIGTERM.
//
//   kolvex3_peers --scenario backtest|live --days N --symbols M --port-file F [--strategy-id ID]
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "event/EventNames.h"
#include "peers/BarHostPeer.h"
#include "peers/DataHostPeer.h"
#include "peers/FixtureData.h"
#include "peers/LoginPeer.h"
#include "peers/StrategyServerPeer.h"
#include "util/TC_Logger.h"

namespace {

struct Options {
    std::string scenario = "backtest";
    size_t days = 3;
    size_t symbols = 2;
    std::string portFile;
    std::string strategyId;
};

int usage(const std::string& problem) {
    std::cerr << problem << "\nusage: kolvex3_peers --scenario backtest|live --days N --symbols M --port-file F"
              << " [--strategy-id ID]" << std::endl;
    return 2;
}

// A count option: a positive decimal number.
bool parseCount(const std::string& text, size_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return false;
    out = static_cast<size_t>(std::stoul(text));
    return out > 0;
}

bool parseOptions(int argc, char** argv, Options& options, std::string& problem) {
    std::map<std::string, std::string> values;
    for (int index = 1; index < argc; index += 2) {
        const std::string name = argv[index];
        if (index + 1 >= argc) {
            problem = "missing value of " + name;
            return false;
        }
        values[name] = argv[index + 1];
    }
    for (const auto& [name, value] : values) {
        if (name == "--scenario" && (value == "backtest" || value == "live")) {
            options.scenario = value;
        } else if (name == "--days" && parseCount(value, options.days)) {
        } else if (name == "--symbols" && parseCount(value, options.symbols)) {
        } else if (name == "--port-file" && !value.empty()) {
            options.portFile = value;
        } else if (name == "--strategy-id" && value.size() >= 2) {
            options.strategyId = value;
        } else {
            problem = "bad option " + name + " " + value;
            return false;
        }
    }
    if (options.portFile.empty()) problem = "--port-file is required";
    return problem.empty();
}

// Written to a temporary name first and renamed, so a reader never sees half the file.
bool writePortFile(const std::string& path, const std::map<std::string, uint16_t>& ports) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& [name, port] : ports) out << name << "=" << port << "\n";
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!parseOptions(argc, argv, options, problem)) return usage(problem);
    const bool backTest = options.scenario == "backtest";
    if (options.strategyId.empty()) options.strategyId = backTest ? "DEMOBI" : "DEMOSR";

    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sdkzif::globalLogger().setLogLevel("ERROR");
    ryn::initEventNamesAndErrorMessages();
    const kolvex3test::FixtureData fixture = kolvex3test::FixtureData::standard();
    fixture.loadStores();

    auto scenario = backTest ? kolvex3test::StrategyServerPeer::Scenario::backTest(options.strategyId, options.days,
                                                                                  options.symbols)
                             : kolvex3test::StrategyServerPeer::Scenario::live(options.strategyId, options.symbols);
    kolvex3test::StrategyServerPeer strategyServer(scenario);
    kolvex3test::DataHostPeer dataHost(fixture);
    kolvex3test::BarHostPeer barHost;
    kolvex3test::LoginPeer login;
    login.setEndpoints(strategyServer.port(), barHost.port(), dataHost.port());
    if (!writePortFile(options.portFile, {{"login", login.port()},
                                          {"strategy", strategyServer.port()},
                                          {"data", dataHost.port()},
                                          {"bar", barHost.port()}})) {
        std::cerr << "cannot write the port file " << options.portFile << std::endl;
        return 1;
    }
    std::cout << "peers ready: " << options.scenario << ", " << scenario.days.size() << " days, "
              << scenario.symbols.size() << " symbols, strategy id " << options.strategyId << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
