#include "util/net/TC_NetWorkBuffer.h"

#include <algorithm>
#include <utility>

namespace sdkzif {

namespace {
constexpr std::size_t LENGTH_FIELD_SIZE = 4;
}

void TC_NetWorkBuffer::appendBytes(const char* data, std::size_t length) {
    appendChunk(std::string(data, length));
}

void TC_NetWorkBuffer::appendChunk(std::string chunk) {
    // An empty chunk would be a chunk "read to its end" from the start; keeping none keeps the
    // invariant that every held chunk still has unread bytes.
    if (chunk.empty()) {
        return;
    }
    _totalLength += chunk.size();
    _chunks.push_back(std::move(chunk));
}

void TC_NetWorkBuffer::clearChunks() {
    // Swap with an empty container so that the chunk storage itself is released too.
    std::deque<std::string>().swap(_chunks);
    _totalLength = 0;
    _readOffset = 0;
}

bool TC_NetWorkBuffer::peekBytes(std::size_t length, std::string& out) const {
    if (length > _totalLength) {
        return false;
    }
    out.clear();
    out.reserve(length);
    std::size_t offset = static_cast<std::size_t>(_readOffset);
    for (const std::string& chunk : _chunks) {
        if (out.size() == length) {
            break;
        }
        const std::size_t take = std::min(chunk.size() - offset, length - out.size());
        out.append(chunk, offset, take);
        offset = 0;
    }
    return true;
}

bool TC_NetWorkBuffer::consumeBytes(std::size_t length) {
    if (length > _totalLength) {
        return false;
    }
    while (length > 0) {
        const uint64_t unreadInFirst = _chunks.front().size() - _readOffset;
        if (length < unreadInFirst) {
            _readOffset += length;
            _totalLength -= length;
            return true;
        }
        // The first chunk is read to its end: free it at once.
        _chunks.pop_front();
        _readOffset = 0;
        _totalLength -= unreadInFirst;
        length -= static_cast<std::size_t>(unreadInFirst);
    }
    return true;
}

uint32_t TC_NetWorkBuffer::getHeaderLength() const {
    if (_totalLength < LENGTH_FIELD_SIZE) {
        return 0;
    }
    uint32_t value = 0;
    std::size_t collected = 0;
    std::size_t offset = static_cast<std::size_t>(_readOffset);
    for (const std::string& chunk : _chunks) {
        for (std::size_t i = offset; i < chunk.size() && collected < LENGTH_FIELD_SIZE; ++i) {
            value = (value << 8) | static_cast<unsigned char>(chunk[i]);
            ++collected;
        }
        if (collected == LENGTH_FIELD_SIZE) {
            break;
        }
        offset = 0;
    }
    return value;
}

TC_NetWorkBuffer::PACKET_TYPE TC_NetWorkBuffer::parseLengthPrefixedPacket(std::string& out, uint32_t minLength,
                                                                          uint32_t maxLength) {
    if (_totalLength < LENGTH_FIELD_SIZE) {
        return PACKET_INCOMPLETE;
    }
    const uint32_t frameLength = getHeaderLength();
    const uint32_t lowest = std::max<uint32_t>(minLength, LENGTH_FIELD_SIZE);
    if (frameLength < lowest || frameLength > maxLength) {
        return PACKET_INVALID;
    }
    // Only once the whole frame is held is anything reserved or copied, so a large but valid
    // length never allocates ahead of the bytes that actually arrived.
    if (_totalLength < frameLength) {
        return PACKET_INCOMPLETE;
    }
    const std::size_t bodyLength = frameLength - LENGTH_FIELD_SIZE;
    consumeBytes(LENGTH_FIELD_SIZE);
    peekBytes(bodyLength, out);
    consumeBytes(bodyLength);
    return PACKET_COMPLETE;
}

}  // namespace sdkzif
