#pragma once
// A tick quote with five depth levels a side (or as many as asked for), as the quote benchmarks
// encode, decode and convert it.
#include <cstdint>

#include "records/algo/Quote.h"

namespace kolvex3bench {

// Precision 255 gives plain doubles (a quote built locally), 2 compressed numbers at two
// decimal places (as a peer sends it).
inline algo::Quote sampleQuote(uint8_t precision, int32_t levels = 5) {
    algo::Quote quote;
    quote.precision = precision;
    quote.symbol = "600000.CS";
    quote.bid = 10.22;
    quote.ask = 10.23;
    quote.bidVol = 1000;
    quote.askVol = 900;
    quote.last = 10.23;
    quote.lastVolume = 300;
    quote.lastTurnover = 3069;
    quote.totalVolume = 123456700;
    quote.totalTurnover = 1263456789.5;
    quote.high = 10.3;
    quote.low = 10.05;
    quote.open = 10.1;
    quote.timeStamp = 1704159015042;
    quote.timeExch = 1704159015000;
    quote.tradeDate = 20240102;
    quote.ceil = 11.25;
    quote.floor = 9.2;
    quote.preClose = 10.2;
    for (int32_t level = 0; level < levels; ++level) {
        algo::QtyPrice bid;
        bid.precision = precision;
        bid.price = 10.22 - 0.01 * level;
        bid.quantity = 1000 + 100 * level;
        quote.bids.push_back(bid);
        algo::QtyPrice ask;
        ask.precision = precision;
        ask.price = 10.23 + 0.01 * level;
        ask.quantity = 900 + 100 * level;
        quote.asks.push_back(ask);
    }
    return quote;
}

}  // namespace kolvex3bench
