#pragma once
// Commands a test gives the running peers program, one per line on its standard input, to drive
// a live run from outside:
//
//   quote SYMBOL LAST        the strategy server pushes one tick (1504) of the symbol
//   stamped COUNT GAP_US     COUNT ticks of the first scenario symbol, GAP_US microseconds apart,
//                            each carrying in lastTurnover the monotonic clock's microseconds
//                            at its write to the socket (a quote-to-callback latency measure)
//   bar SYMBOL CLOSE         the bar host pushes one final one-minute bar (3202)
//   order SYMBOL QTY         the strategy server pushes a filled order update (1510)
//   drop                     the strategy server closes its client connections
//   exit                     the strategy server sends the exit notice (1502)
//
// Quotes and bars carry the scenario's first trading day and its first group time. A symbol may
// hold \xHH escapes, for bytes that a command line cannot carry (a corrupted symbol).
#include <cstdint>
#include <string>

#include "peers/BarHostPeer.h"
#include "peers/StrategyServerPeer.h"

namespace kolvex3test {

class PeerCommands {
public:
    PeerCommands(StrategyServerPeer& strategyServer, BarHostPeer& barHost);

    // Runs one command line; returns an error text, empty when it ran.
    std::string run(const std::string& line);

private:
    algo::Quote tick(const std::string& symbol, double last) const;
    algo::KBar minuteBar(const std::string& symbol, double close) const;
    void pushStamped(int64_t count, int64_t gapMicroseconds);
    void pushExit();

    StrategyServerPeer& _strategyServer;
    BarHostPeer& _barHost;
    int32_t _day = 0;
    int64_t _time = 0;
    int64_t _sequence = 0;
};

}  // namespace kolvex3test
