// Turning the body of a quote event (1504, five levels of depth a side) into a typed event: the
// factory's creation plus the body decode, as the transport does for every incoming quote; and
// the encode of the same event for comparison.
#include <benchmark/benchmark.h>

#include <vector>

#include "QuoteBenchData.h"
#include "event/EventFactory.h"

namespace {

constexpr int32_t kQuoteEvent = 1504;

// The body with plain 8-byte doubles (a quote built locally) or, as a peer sends it, with the
// doubles compressed at two decimal places (the precision a decoded quote would carry).
std::vector<char> quoteBody(bool compressed) {
    ryn::EventPtr event = ryn::createEvent(kQuoteEvent);
    event->setObject(kolvex3bench::sampleQuote(compressed ? 2 : 255));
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
    event->setObject(kolvex3bench::sampleQuote(255));
    for (auto _ : state) {
        std::vector<char> body = event->encode();
        benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeQuoteEvent);

}  // namespace
