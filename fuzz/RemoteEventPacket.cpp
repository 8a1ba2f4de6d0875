// Feeds arbitrary bytes, cut into slices at arbitrary points, to the receive buffer, the event
// parser and the event decoder, as a connection's receive path does: no input may crash, hang
// or make either allocate beyond the bytes it was given.
//
// Input layout: the first 8 bytes choose the slice lengths (cycled), the rest is the stream.
#include "event/RemoteAsyncEventBuilder.h"
#include "util/TC_Logger.h"
#include "util/net/TC_NetWorkBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t CONTROL_BYTES = 8;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder's ERROR lines would flood the output; only crashes and hangs matter here.
    static const bool quiet = (sdkzif::globalLogger().setLogLevel("NONE"), true);
    (void)quiet;
    if (size < CONTROL_BYTES) {
        return 0;
    }
    const uint8_t* control = data;
    const char* stream = reinterpret_cast<const char*>(data + CONTROL_BYTES);
    const std::size_t streamSize = size - CONTROL_BYTES;

    sdkzif::TC_NetWorkBuffer buffer;
    uint64_t held = 0;
    std::string packet;
    std::size_t at = 0;
    for (std::size_t slice = 0; at < streamSize; ++slice) {
        const std::size_t length = std::min<std::size_t>(control[slice % CONTROL_BYTES] % 64 + 1, streamSize - at);
        buffer.appendBytes(stream + at, length);
        at += length;
        held += length;
        for (;;) {
            const uint64_t before = buffer.getTotalLength();
            const auto result = ryn::RemoteAsyncEventBuilder::parseRemoteEventPacket(buffer, packet);
            if (result == sdkzif::TC_NetWorkBuffer::PACKET_COMPLETE) {
                check(packet.size() + 4 == before - buffer.getTotalLength());
                held -= packet.size() + 4;
                // A decoded event must frame back to a body that decodes again.
                const auto event = ryn::RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(packet.data(), packet.size());
                if (event) {
                    const std::string frame = ryn::RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(event);
                    check(static_cast<bool>(
                        ryn::RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(frame.data() + 4, frame.size() - 4)));
                }
                continue;
            }
            check(buffer.getTotalLength() == before);
            if (result == sdkzif::TC_NetWorkBuffer::PACKET_INVALID) {
                // The connection fails with a protocol error and its close empties the buffer.
                buffer.clearChunks();
                held = 0;
            }
            break;
        }
        check(buffer.getTotalLength() == held);
    }
    return 0;
}
