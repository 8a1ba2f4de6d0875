/*
 * Parses one command line and turns it into pushes on the strategy server or the bar host. The
 * constructor fixes the day and time that every quote and bar carries: the scenario's first
 * trading day and its first group time. No command changes them. The sequence counter is advanced
 * only by stamped quotes, and symbols pass through unescaped before use.
 */
#include "PeerCommands.h"

#include <cctype>
#include <chrono>
#include <sstream>
#include <thread>

#include "event/EventFactory.h"
#include "event/RemoteAsyncEventBuilder.h"
#include "records/algo/ExternalStrategyExit.h"

namespace kolvex3test {

namespace {

constexpr int32_t EXIT = 1502;
constexpr int64_t MINUTE_SECONDS = 60;

int64_t monotonicMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A trailing "\x4" or "\xZZ" fails these checks and is copied character by character.
bool isEscapeAt(const std::string& word, size_t index) {
    return word.compare(index, 2, "\\x") == 0 && index + 4 <= word.size() &&
           std::isxdigit(static_cast<unsigned char>(word[index + 2])) != 0 &&
           std::isxdigit(static_cast<unsigned char>(word[index + 3])) != 0;
}

// The word with each \xHH escape replaced by its byte.
std::string unescaped(const std::string& word) {
    std::string bytes;
    for (size_t index = 0; index < word.size(); ++index) {
        if (isEscapeAt(word, index)) {
            // The two hex digits become one byte, and index skips the 'x' and both digits; the
            // loop's increment then steps past them, so "a\x41b" gives "aAb".
            bytes += static_cast<char>(std::stoi(word.substr(index + 2, 2), nullptr, 16));
            index += 3;
        } else {
            bytes += word[index];
        }
    }
    return bytes;
}

}  // namespace

PeerCommands::PeerCommands(StrategyServerPeer& strategyServer, BarHostPeer& barHost)
    : _strategyServer(strategyServer), _barHost(barHost) {
    // The scenario must hold at least one day, since front() on an empty vector is undefined.
    _day = strategyServer.scenario().days.front();
    _time = StrategyServerPeer::groupTime(_day, 0);
}

std::string PeerCommands::run(const std::string& line) {
    std::istringstream words(line);
    std::string command, symbol;
    words >> command;
    if (command == "quote" || command == "bar" || command == "order") {
        double number = 0;
        // Both a symbol and a number must parse, otherwise nothing is pushed; extra words after
        // them are ignored.
        if (!(words >> symbol >> number)) return "usage: " + command + " SYMBOL NUMBER";
        symbol = unescaped(symbol);
        if (command == "quote") {
            _strategyServer.pushQuote(tick(symbol, number));
        } else if (command == "bar") {
            _barHost.pushBar(minuteBar(symbol, number));
        } else {
            _strategyServer.pushFilledOrder(symbol, number);
        }
    } else if (command == "stamped") {
        int64_t count = 0, gap = 0;
        // A gap of 0 sends the ticks back to back.
        if (!(words >> count >> gap) || count <= 0 || gap < 0) return "usage: stamped COUNT GAP_US";
        pushStamped(count, gap);
    } else if (command == "drop") {
        _strategyServer.events().transport().closeClient(0);
    } else if (command == "exit") {
        pushExit();
    } else {
        return "unknown command: " + line;
    }
    return std::string();
}

algo::Quote PeerCommands::tick(const std::string& symbol, double last) const {
    algo::Quote quote;
    quote.symbol = symbol;
    quote.tradeDate = _day;
    quote.timeExch = _time;
    quote.timeStamp = _time;
    quote.last = quote.open = quote.high = quote.low = quote.close = last;
    quote.lastVolume = 100;
    // Plain ticks repeat the current sequence value, which is 0 until a stamped command has run.
    quote.sequenceNo = _sequence;
    return quote;
}

algo::KBar PeerCommands::minuteBar(const std::string& symbol, double close) const {
    algo::KBar bar;
    bar.symbol = symbol;
    bar.tradeDate = _day;
    bar.timeStop = _time;
    bar.timeSpan = MINUTE_SECONDS;
    bar.open = bar.high = bar.low = bar.close = close;
    bar.volume = 100;
    return bar;
}

void PeerCommands::pushStamped(int64_t count, int64_t gapMicroseconds) {
    // Stamped ticks always use the first scenario symbol at last price 10.0, each with a new
    // sequence number: three ticks after start-up carry 1, 2 and 3.
    const std::string& symbol = _strategyServer.scenario().symbols.front();
    for (int64_t index = 0; index < count; ++index) {
        algo::Quote quote = tick(symbol, 10.0);
        quote.sequenceNo = ++_sequence;
        // Stamped on the peer's thread as it writes the frame: the hand-over from this thread
        // to the peer's belongs to the test program, not to the way of the quote.
        _strategyServer.events().transport().sendMadeAtWrite(0, [quote]() mutable {
            // The quote is captured by value and stamped inside the maker, so the clock is read
            // when the transport builds the frame, not when this thread queues it.
            quote.lastTurnover = static_cast<double>(monotonicMicroseconds());
            return ryn::RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(StrategyServerPeer::quoteEvent(quote));
        });
        // The sleep follows each send, so the real spacing is at least the gap plus the time to
        // queue.
        std::this_thread::sleep_for(std::chrono::microseconds(gapMicroseconds));
    }
}

void PeerCommands::pushExit() {
    const ryn::EventPtr exit = ryn::createEvent(EXIT);
    exit->getObject<algo::ExternalStrategyExit>().msg = "succ eno=0";
    _strategyServer.events().pushEvent(exit);
}

}  // namespace kolvex3test
