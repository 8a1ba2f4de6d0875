// Turning the body of a quote event (1504, five levels of depth a side) into a typed event: the
// factory's creation plus the body decode, as the transport does for every incoming quote; and
// the encode of the same event for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "event/EventFactory.h"
#include "records/algo/Quote.h"

namespace {

constexpr int32_t kQuoteEvent = 1504;

algo::Quote sampleQuote() {
    algo::Quote quote;
    quote.symbol = "600000.CS";
    quote.last = 10.23;
    quote.open = 10.1;
    quote.high = 10.3;
    quote.low = 10.05;
    quote.totalVolume = 123456700;
    quote.totalTurnover = 1263456789.5;
    quote.timeStamp = 1704159015042;
    quote.tradeDate = 20240102;
    for (int level = 0; level < 5; ++level) {
        algo::QtyPrice bid;
        bid.price = 10.22 - 0.01 * level;
        bid.quantity = 1000 + 100 * level;
        quote.bids.push_back(bid);
        algo::QtyPrice ask;
        ask.price = 10.23 + 0.01 * level;
        ask.quantity = 900 + 100 * level;
        quote.asks.push_back(ask);
    }
    return quote;
}

// The body with plain 8-byte doubles (a quote built locally) or, as a peer sends it, with the
// doubles compressed at two decimal places (the precision a decoded quote would carry).
std::vector<char> quoteBody(bool compressed) {
    ryn::EventPtr event = ryn::createEvent(kQuoteEvent);
    algo::Quote quote = sampleQuote();
    if (compressed) {
        quote.precision = 2;
        for (auto& level : quote.bids) level.precision = 2;
        for (auto& level : quote.asks) level.precision = 2;
    }
    event->setObject(quote);
    event->setSendTime(1704159015050);
    return event->encode();
}

void BM_CreateAndDecodeQuoteEvent(benchmark::State& state) {
    const std::vector<char> body = quoteBody(state.range(0) != 0);
    ryn::EventFactory& factory = *ryn::EventFactory::getInstance();
    for (auto _ : state) {
        ryn::EventPtr event = factory.createObject(kQuoteEvent);
        event->decode(body.data(), body.size());
        benchmark::DoNotOptimize(event.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) != 0 ? "precision 2" : "plain doubles");
}
BENCHMARK(BM_CreateAndDecodeQuoteEvent)->Arg(0)->Arg(1);

void BM_EncodeQuoteEvent(benchmark::State& state) {
    ryn::EventPtr event = ryn::createEvent(kQuoteEvent);
    event->setObject(sampleQuote());
    for (auto _ : state) {
        std::vector<char> body = event->encode();
        benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeQuoteEvent);

}  // namespace
