#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace sdkzif {

// Receive buffer of one connection: the bytes of every receive call kept as separate chunks in
// arrival order, plus the cutting of length-prefixed packets out of them.
//
// Appending a slice never copies earlier bytes, and a chunk is freed as soon as it has been read
// to its end, so a long-lived connection only holds the bytes of the frame not yet complete.
// Touched by the I/O thread of its connection only; it has no lock of its own.
class TC_NetWorkBuffer {
public:
    // Result of a protocol parser.
    enum PACKET_TYPE {
        PACKET_INCOMPLETE = 0,  // not enough bytes yet for the next packet; nothing consumed
        PACKET_COMPLETE = 1,    // one packet was cut into the output and its bytes consumed
        PACKET_INVALID = -1,    // the length field is out of bounds; nothing consumed
    };

    // Copies the bytes into a new chunk.
    void appendBytes(const char* data, std::size_t length);
    // Takes the chunk over as it is (moved, not copied).
    void appendChunk(std::string chunk);
    void clearChunks();

    bool isEmpty() const { return _totalLength == 0; }
    uint64_t getTotalLength() const { return _totalLength; }

    // Copies the first `length` unread bytes into `out`, replacing its content; false, with `out`
    // untouched, when fewer bytes are held.
    bool peekBytes(std::size_t length, std::string& out) const;
    // Consumes the first `length` unread bytes; false, with nothing consumed, when fewer are held.
    bool consumeBytes(std::size_t length);

    // The first four unread bytes as a big-endian unsigned integer; 0 when fewer are held.
    uint32_t getHeaderLength() const;

    // Cuts one packet framed by a four-byte big-endian length that counts itself. Lengths below
    // max(minLength, 4) or above maxLength are invalid; the body goes to `out`.
    PACKET_TYPE parseLengthPrefixedPacket(std::string& out, uint32_t minLength, uint32_t maxLength);

private:
    std::deque<std::string> _chunks;
    uint64_t _totalLength = 0;
    // Bytes of the first chunk already consumed; always below that chunk's size.
    uint64_t _readOffset = 0;
};

}  // namespace sdkzif
