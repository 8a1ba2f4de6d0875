#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "event/Event.h"
#include "util/TC_AutoPtr.h"
#include "util/net/TC_NetWorkBuffer.h"

namespace ryn {

// The wire frame of every event exchanged with the servers: a four-byte big-endian length that
// counts itself, followed by the event body. These operations keep no state and may run on any
// thread at the same time.
class RemoteAsyncEventBuilder {
public:
    // Frame lengths a receiver accepts: at least one body byte, at most 1000 MiB.
    static constexpr uint32_t MIN_FRAME_LENGTH = 5;
    static constexpr uint32_t MAX_FRAME_LENGTH = 1048576000;

    // The complete frame of the event. A null handle raises the null-handle error.
    static std::string makeBufferFromRemoteEvent(const sdkzif::TC_AutoPtr<Event>& event);

    // The connection's protocol parser: cuts the next frame's body out of the receive buffer.
    static sdkzif::TC_NetWorkBuffer::PACKET_TYPE parseRemoteEventPacket(sdkzif::TC_NetWorkBuffer& buffer,
                                                                       std::string& out);

    // The event decoded from one frame body; a null handle, after an ERROR line, when the body
    // is not a valid event. Never throws.
    static sdkzif::TC_AutoPtr<Event> makeRemoteEventFromBuffer(const char* data, std::size_t length);
};

}  // namespace ryn
