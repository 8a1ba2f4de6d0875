// The receive path of events: cutting length-prefixed frames out of a connection's receive buffer
// and decoding them into quote events, from one chunk holding many frames and from 8192-byte
// receive slices that frames straddle.
#include <benchmark/benchmark.h>

#include <string>

#include "QuoteBenchData.h"
#include "event/EventFactory.h"
#include "event/RemoteAsyncEventBuilder.h"
#include "events/RegisteredEvents.h"
#include "util/net/TC_NetWorkBuffer.h"

namespace {

constexpr int32_t QUOTE_EVENT_ID = 1504;
constexpr std::size_t RECEIVE_SLICE = 8192;
constexpr int FRAMES_PER_RUN = 1000;

using ryn::RemoteAsyncEventBuilder;
using sdkzif::TC_NetWorkBuffer;

// A quote as the strategy server sends it: prices, volumes, times and five levels of depth,
// compressed at two decimal places.
std::string quoteFrame() {
    ryn::EventPtr event = ryn::createEvent(QUOTE_EVENT_ID, "StrategyClient", "user");
    event->setObject(kolvex3bench::sampleQuote(2));
    event->setSendTime(1700000000125);
    return RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(event);
}

// A plain frame of a given body size, for the cost of cutting alone.
std::string rawFrame(std::size_t bodySize) {
    const uint32_t length = static_cast<uint32_t>(bodySize + 4);
    std::string frame{static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                      static_cast<char>(length >> 8), static_cast<char>(length)};
    frame.append(bodySize, 'q');
    return frame;
}

std::string repeated(const std::string& frame) {
    std::string stream;
    stream.reserve(frame.size() * FRAMES_PER_RUN);
    for (int i = 0; i < FRAMES_PER_RUN; ++i) {
        stream += frame;
    }
    return stream;
}

// Cuts every complete frame; decodes each when asked. Returns the frames cut.
int64_t drain(TC_NetWorkBuffer& buffer, std::string& packet, bool decode) {
    int64_t frames = 0;
    while (RemoteAsyncEventBuilder::parseRemoteEventPacket(buffer, packet) == TC_NetWorkBuffer::PACKET_COMPLETE) {
        if (decode) {
            ryn::EventPtr event = RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(packet.data(), packet.size());
            benchmark::DoNotOptimize(event.get());
        } else {
            benchmark::DoNotOptimize(packet.data());
        }
        ++frames;
    }
    return frames;
}

void run(benchmark::State& state, const std::string& stream, bool inReceiveSlices, bool decode) {
    std::string packet;
    int64_t frames = 0;
    for (auto _ : state) {
        TC_NetWorkBuffer buffer;
        if (inReceiveSlices) {
            for (std::size_t at = 0; at < stream.size(); at += RECEIVE_SLICE) {
                buffer.appendBytes(stream.data() + at, std::min(RECEIVE_SLICE, stream.size() - at));
                frames += drain(buffer, packet, decode);
            }
        } else {
            buffer.appendBytes(stream.data(), stream.size());
            frames += drain(buffer, packet, decode);
        }
    }
    state.SetItemsProcessed(frames);  // frames per second
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}

void BM_DecodeQuotesFromOneChunk(benchmark::State& state) { run(state, repeated(quoteFrame()), false, true); }
void BM_DecodeQuotesFromReceiveSlices(benchmark::State& state) { run(state, repeated(quoteFrame()), true, true); }
void BM_CutFramesFromOneChunk(benchmark::State& state) {
    run(state, repeated(rawFrame(static_cast<std::size_t>(state.range(0)))), false, false);
}
void BM_CutFramesFromReceiveSlices(benchmark::State& state) {
    run(state, repeated(rawFrame(static_cast<std::size_t>(state.range(0)))), true, false);
}

}  // namespace

BENCHMARK(BM_DecodeQuotesFromOneChunk);
BENCHMARK(BM_DecodeQuotesFromReceiveSlices);
// Body sizes: a small event, a typical quote, a large reply.
BENCHMARK(BM_CutFramesFromOneChunk)->Arg(32)->Arg(300)->Arg(20000);
BENCHMARK(BM_CutFramesFromReceiveSlices)->Arg(32)->Arg(300)->Arg(20000);
