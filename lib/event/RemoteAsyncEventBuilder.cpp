#include "event/RemoteAsyncEventBuilder.h"

#include <exception>
#include <vector>

#include "codec/TteReader.h"
#include "event/EventFactory.h"
#include "util/TC_Logger.h"

namespace ryn {

std::string RemoteAsyncEventBuilder::makeBufferFromRemoteEvent(const sdkzif::TC_AutoPtr<Event>& event) {
    const std::vector<char> body = event->encode();
    const uint32_t length = static_cast<uint32_t>(body.size() + 4);
    std::string frame;
    frame.reserve(body.size() + 4);
    frame.push_back(static_cast<char>(length >> 24));
    frame.push_back(static_cast<char>(length >> 16));
    frame.push_back(static_cast<char>(length >> 8));
    frame.push_back(static_cast<char>(length));
    frame.append(body.data(), body.size());
    return frame;
}

sdkzif::TC_NetWorkBuffer::PACKET_TYPE RemoteAsyncEventBuilder::parseRemoteEventPacket(sdkzif::TC_NetWorkBuffer& buffer,
                                                                                     std::string& out) {
    return buffer.parseLengthPrefixedPacket(out, MIN_FRAME_LENGTH, MAX_FRAME_LENGTH);
}

sdkzif::TC_AutoPtr<Event> RemoteAsyncEventBuilder::makeRemoteEventFromBuffer(const char* data, std::size_t length) {
    // The packet's bytes are already consumed from the stream, so a bad body costs only itself:
    // the next frame is read normally.
    try {
        sdkzif::TteReader reader(data, length);
        int32_t eventId = 0;
        reader.read(eventId, 0, true);
        sdkzif::TC_AutoPtr<Event> event = createEvent(eventId);
        // An id without a registered event raises the null-handle error here.
        event->decode(data, length);
        return event;
    } catch (const std::exception& e) {
        KLOG_ERROR("exception:" << e.what());
    } catch (...) {
        KLOG_ERROR("unknown exception.");
    }
    return sdkzif::TC_AutoPtr<Event>();
}

}  // namespace ryn
