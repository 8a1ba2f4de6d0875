// The test peers as one program, for the README's run command, the end-to-end tests and the
// benchmarks: the login service, the strategy server, the data host and the bar host on loopback,
// all on the shared fixture data set. The login's router points every node at the other three,
// so a strategy configured with the login's port alone runs against them. The ports they listen on are written to the port file, one "name=port" line
// each, once all of them listen; the program runs until SIGINT or SIGTERM.
//
//   kolvex3_peers --scenario backtest|live --days N --symbols M --port-file F [--strategy-id ID]
//                 [--groups G] [--quote-span S] [--refuse-start CODE] [--positions reported]
//                 [--record FILE] [--commands stdin] [--analyzer-json JSON] [--bar-fault FAULT]
//                 [--replay-after heartbeat] [--without-refdata SYMBOL] [--bar-fields newer]
//
// --groups: quote groups per day (4); --quote-span: the quotes' timeSpan in seconds (back-test 60,
// a bar carried in each quote; 0 sends ticks); --refuse-start: the back-test start reply carries
// this result code (a refusal); --positions reported: a filled target's run update holds the
// filled quantity as the symbol's long position (by default no position is reported); --record:
// what the peers receive, one line per event (ConversationRecord.h); --commands stdin: commands on standard input (PeerCommands.h);
// --analyzer-json: the analyzer's parameters in the initial information ("{}");
// --bar-fault: how the bar host answers every bar-set request: "held" (never), "not-ready" (code
// 8), "close" (it closes the connection), "out-of-order" or "not-decoding" (the group of the
// first scenario symbol spoiled that way); --replay-after heartbeat: the back-test replay starts
// only once the strategy's first heartbeat has come as well as its ready event;
// --without-refdata: the data host's base data leaves out the symbol's reference data (a code
// that a set once held and that the reference data no longer knows); --bar-fields newer: the bar
// host serves every group as a newer writer makes it (one more field in each bar and the group).
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "ConversationRecord.h"
#include "PeerCommands.h"
#include "event/EventNames.h"
#include "peers/BarHostPeer.h"
#include "peers/DataHostPeer.h"
#include "peers/FixtureData.h"
#include "peers/LoginPeer.h"
#include "peers/StrategyServerPeer.h"
#include "util/TC_Logger.h"

namespace {

constexpr int32_t BACK_TEST_START_REPLY_ID = 2005;

struct Options {
    std::string scenario = "backtest";
    size_t days = 3;
    size_t symbols = 2;
    std::string portFile;
    std::string strategyId;
    size_t groupsPerDay = 0;        // 0: the scenario's own
    int64_t quoteSpanSeconds = -1;  // below 0: the scenario's own
    size_t startRefusalCode = 0;    // 0: the back-test start is granted
    bool positionsReported = false;
    std::string recordFile;
    bool commandsOnStdin = false;
    std::string analyzerJson;  // empty: the scenario's own
    std::string barFault;  // empty: sound replies
    bool replayAfterHeartbeat = false;
    std::string withoutRefData;  // empty: every symbol's reference data is sent
    bool newerBarFields = false;
};

// Whether the text names a fault of --bar-fault.
bool isBarFault(const std::string& text) {
    return text == "held" || text == "not-ready" || text == "close" || text == "out-of-order" ||
           text == "not-decoding";
}

void applyBarFault(const std::string& fault, const std::string& symbol, kolvex3test::BarHostPeer& barHost) {
    constexpr int32_t notReady = 8;
    if (fault == "held") barHost.setSilent(true);
    if (fault == "not-ready") barHost.setResultCode(notReady);
    if (fault == "close") barHost.setClosing(true);
    if (fault == "out-of-order") barHost.setBadGroup(symbol, kolvex3test::BarHostPeer::BadGroup::outOfOrder);
    if (fault == "not-decoding") barHost.setBadGroup(symbol, kolvex3test::BarHostPeer::BadGroup::notDecoding);
}

int usage(const std::string& problem) {
    std::cerr << problem << "\nusage: kolvex3_peers --scenario backtest|live --days N --symbols M --port-file F"
              << " [--strategy-id ID] [--groups G] [--quote-span S] [--refuse-start CODE] [--positions reported]"
              << " [--record FILE] [--analyzer-json JSON]"
              << " [--commands stdin] [--bar-fault held|not-ready|close|out-of-order|not-decoding]"
              << " [--replay-after heartbeat] [--without-refdata SYMBOL] [--bar-fields newer]" << std::endl;
    return 2;
}

// A decimal number of at most six digits.
bool parseNumber(const std::string& text, size_t& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return false;
    out = static_cast<size_t>(std::stoul(text));
    return true;
}

// A count option: a positive decimal number.
bool parseCount(const std::string& text, size_t& out) { return parseNumber(text, out) && out > 0; }

bool parseOptions(int argc, char** argv, Options& options, std::string& problem) {
    std::map<std::string, std::string> values;
    size_t span = 0;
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
        } else if (name == "--groups" && parseCount(value, options.groupsPerDay)) {
        } else if (name == "--quote-span" && parseNumber(value, span)) {
            options.quoteSpanSeconds = static_cast<int64_t>(span);
        } else if (name == "--refuse-start" && parseCount(value, options.startRefusalCode)) {
        } else if (name == "--positions" && value == "reported") {
            options.positionsReported = true;
        } else if (name == "--record" && !value.empty()) {
            options.recordFile = value;
        } else if (name == "--commands" && value == "stdin") {
            options.commandsOnStdin = true;
        } else if (name == "--analyzer-json" && !value.empty()) {
            options.analyzerJson = value;
        } else if (name == "--bar-fault" && isBarFault(value)) {
            options.barFault = value;
        } else if (name == "--replay-after" && value == "heartbeat") {
            options.replayAfterHeartbeat = true;
        } else if (name == "--without-refdata" && !value.empty()) {
            options.withoutRefData = value;
        } else if (name == "--bar-fields" && value == "newer") {
            options.newerBarFields = true;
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

// Runs the complete lines of `pending` and keeps the unfinished rest.
void runCommandLines(std::string& pending, kolvex3test::PeerCommands& commands) {
    size_t end = 0;
    while ((end = pending.find('\n')) != std::string::npos) {
        const std::string problem = commands.run(pending.substr(0, end));
        if (!problem.empty()) std::cerr << problem << std::endl;
        pending.erase(0, end + 1);
    }
}

// Waits for a stop signal; meanwhile runs the commands read from standard input, when given.
void serveUntilStopped(const sigset_t& stopSignals, kolvex3test::PeerCommands* commands) {
    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    pollfd watched[2] = {{signalFd, POLLIN, 0}, {commands != nullptr ? STDIN_FILENO : -1, POLLIN, 0}};
    std::string pending;
    for (;;) {
        if (::poll(watched, 2, -1) < 0) continue;  // EINTR
        if (watched[0].revents != 0) break;
        if (watched[1].revents == 0) continue;
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof(chunk));
        if (got <= 0) {
            watched[1].fd = -1;  // the end of the commands; the peers serve on until stopped
            continue;
        }
        pending.append(chunk, static_cast<size_t>(got));
        runCommandLines(pending, *commands);
    }
    ::close(signalFd);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string problem;
    if (!parseOptions(argc, argv, options, problem)) return usage(problem);
    const bool backTest = options.scenario == "backtest";
    if (options.strategyId.empty()) options.strategyId = backTest ? "DEMOBI" : "DEMOSR";

    // Block the stop signals before any thread starts, so that only the signal descriptor of the
    // wait below receives them.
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
    if (options.groupsPerDay > 0) scenario.groupsPerDay = static_cast<int32_t>(options.groupsPerDay);
    if (options.quoteSpanSeconds >= 0) scenario.quoteSpanSeconds = options.quoteSpanSeconds;
    scenario.reportsPositions = options.positionsReported;
    scenario.replayAfterHeartbeat = options.replayAfterHeartbeat;
    if (!options.analyzerJson.empty()) scenario.analyzerJson = options.analyzerJson;
    // Declared before the peers, so destroyed after them: their threads write to it.
    kolvex3test::ConversationRecord record(options.recordFile);
    if (!options.recordFile.empty() && !record.isOpen()) {
        std::cerr << "cannot write the record file " << options.recordFile << std::endl;
        return 1;
    }
    kolvex3test::StrategyServerPeer strategyServer(scenario);
    if (options.startRefusalCode != 0) {
        strategyServer.setResultCode(BACK_TEST_START_REPLY_ID, static_cast<int32_t>(options.startRefusalCode));
    }
    kolvex3test::DataHostPeer dataHost(fixture.withoutRefData(options.withoutRefData));
    kolvex3test::BarHostPeer barHost;
    applyBarFault(options.barFault, scenario.symbols.front(), barHost);
    barHost.setNewerWriterFields(options.newerBarFields);
    kolvex3test::LoginPeer login;
    record.follow(login.events(), "login");
    record.follow(strategyServer.events(), "strategy");
    record.follow(dataHost.events(), "data");
    record.follow(barHost.events(), "bar");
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
    kolvex3test::PeerCommands commands(strategyServer, barHost);
    serveUntilStopped(stopSignals, options.commandsOnStdin ? &commands : nullptr);
    return 0;
}
