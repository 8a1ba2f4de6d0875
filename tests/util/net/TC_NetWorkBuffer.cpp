/*
 * Exercises the receive buffer's framing. Bytes appended in any slicing are held until
 * parseLengthPrefixedPacket sees a 4-byte big-endian length that counts itself plus the body; it
 * then returns the body and consumes the whole frame. Incomplete and invalid results leave every
 * held byte in place, which the tests check through getTotalLength. The table test covers the
 * length bounds and slicing, and the later tests follow the cut across separate arrivals,
 * back-to-back frames and caller bounds, then the peek, consume, header read and clear beneath it.
 */
#include "util/net/TC_NetWorkBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sdkzif::TC_NetWorkBuffer;
using namespace std::string_literals;

namespace {

// The minimum passed to every cut: four length bytes plus at least one body byte, so a length of
// 4, an empty body, is refused.
constexpr uint32_t MIN_FRAME = 5;
// A frame announcing exactly this length is waited for, while one more is refused as soon as its
// four length bytes are held.
constexpr uint32_t MAX_FRAME = 1048576000;

// The char cast keeps the low 8 bits of each shift, so 14 gives 00 00 00 0E.
std::string lengthField(uint32_t length) {
    return std::string{static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                       static_cast<char>(length >> 8), static_cast<char>(length)};
}

// The length counts its own four bytes: "abc" gives 7, "0123456789" gives 14.
std::string frame(const std::string& body) {
    return lengthField(static_cast<uint32_t>(body.size() + 4)) + body;
}

void appendAll(TC_NetWorkBuffer& buffer, const std::vector<std::string>& slices) {
    for (const std::string& slice : slices) {
        buffer.appendBytes(slice.data(), slice.size());
    }
}

struct CutCase {
    const char* name;
    std::vector<std::string> slices;
    TC_NetWorkBuffer::PACKET_TYPE expected;
    std::string expectedPacket;     // the cut body, for PACKET_COMPLETE
    uint64_t expectedLengthAfter;   // bytes still held after the call
};

}  // namespace

TEST(TC_NetWorkBuffer, CutsOnePacketByItsLengthField) {
    // The s literals keep embedded zero bytes, and "\x0E" stands apart because a hex escape would
    // swallow the digits after it. Only a complete cut consumes. "length split over three slices"
    // holds 1+2+6+9 = 18 bytes, cuts the 14-byte frame and leaves the 4 of "tail". The other
    // results keep everything, e.g. 4+3 = 7 bytes for "length 0".
    const std::vector<CutCase> cases = {
        {"nothing held", {}, TC_NetWorkBuffer::PACKET_INCOMPLETE, "", 0},
        {"one byte", {"\xFF"}, TC_NetWorkBuffer::PACKET_INCOMPLETE, "", 1},
        {"two bytes", {"\0\0"s}, TC_NetWorkBuffer::PACKET_INCOMPLETE, "", 2},
        {"three bytes in two slices", {"\xFF\xFF"s, "\xFF"s}, TC_NetWorkBuffer::PACKET_INCOMPLETE, "", 3},
        {"length 0", {lengthField(0) + "abc"}, TC_NetWorkBuffer::PACKET_INVALID, "", 7},
        {"length 4, empty body", {lengthField(4) + "abc"}, TC_NetWorkBuffer::PACKET_INVALID, "", 7},
        {"length 5 with 5 bytes", {lengthField(5) + "x"}, TC_NetWorkBuffer::PACKET_COMPLETE, "x", 0},
        {"length 5 with 4 bytes", {lengthField(5)}, TC_NetWorkBuffer::PACKET_INCOMPLETE, "", 4},
        {"largest length waits", {lengthField(MAX_FRAME) + "body"}, TC_NetWorkBuffer::PACKET_INCOMPLETE, "", 8},
        {"one above the largest", {lengthField(MAX_FRAME + 1)}, TC_NetWorkBuffer::PACKET_INVALID, "", 4},
        {"all ones", {"\xFF\xFF\xFF\xFF"s}, TC_NetWorkBuffer::PACKET_INVALID, "", 4},
        {"body one byte short", {lengthField(14), "0123456789"s.substr(0, 9)},
         TC_NetWorkBuffer::PACKET_INCOMPLETE, "", 13},
        {"length split over three slices", {"\0"s, "\0\0"s, "\x0E" "01234"s, "56789tail"},
         TC_NetWorkBuffer::PACKET_COMPLETE, "0123456789", 4},
        {"binary body", {frame("\0\xFF\0"s)}, TC_NetWorkBuffer::PACKET_COMPLETE, "\0\xFF\0"s, 0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TC_NetWorkBuffer buffer;
        appendAll(buffer, c.slices);
        // Starting non-empty shows that a complete cut replaces the output rather than appending
        // to it: "x" is expected, not "previousx".
        std::string out = "previous";
        EXPECT_EQ(c.expected, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
        if (c.expected == TC_NetWorkBuffer::PACKET_COMPLETE) {
            EXPECT_EQ(c.expectedPacket, out);
        }
        EXPECT_EQ(c.expectedLengthAfter, buffer.getTotalLength());
    }
}

TEST(TC_NetWorkBuffer, FrameSplitOverThreeSlicesIsCutOnceTheLastArrives) {
    const std::string wire = frame("0123456789");  // 00 00 00 0E, then the body
    TC_NetWorkBuffer buffer;
    std::string out;
    buffer.appendBytes(wire.data(), 2);  // half of the length field
    EXPECT_EQ(TC_NetWorkBuffer::PACKET_INCOMPLETE, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
    buffer.appendBytes(wire.data() + 2, 5);  // the rest of the length field and three body bytes
    EXPECT_EQ(TC_NetWorkBuffer::PACKET_INCOMPLETE, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
    // The waiting cut left the length field in place, so the next try reads it again.
    EXPECT_EQ(7u, buffer.getTotalLength());
    buffer.appendBytes(wire.data() + 7, wire.size() - 7);
    ASSERT_EQ(TC_NetWorkBuffer::PACKET_COMPLETE, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
    EXPECT_EQ("0123456789", out);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(TC_NetWorkBuffer::PACKET_INCOMPLETE, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
}

TEST(TC_NetWorkBuffer, TwoFramesInOneSliceAreCutOneAfterTheOther) {
    // 9 + 5 bytes of frames, then two zero bytes, too few to hold a length field.
    const std::string slice = frame("first") + frame("2") + "\0\0"s;
    TC_NetWorkBuffer buffer;
    buffer.appendBytes(slice.data(), slice.size());
    std::string out;
    ASSERT_EQ(TC_NetWorkBuffer::PACKET_COMPLETE, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
    EXPECT_EQ("first", out);
    ASSERT_EQ(TC_NetWorkBuffer::PACKET_COMPLETE, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
    EXPECT_EQ("2", out);
    EXPECT_EQ(TC_NetWorkBuffer::PACKET_INCOMPLETE, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
    EXPECT_EQ(2u, buffer.getTotalLength());
}

TEST(TC_NetWorkBuffer, MinimumLengthOfTheCallerIsHonoured) {
    TC_NetWorkBuffer buffer;
    const std::string wire = frame("abc");  // length 7
    buffer.appendBytes(wire.data(), wire.size());
    std::string out;
    // Length 7 is below a minimum of 8 and above a maximum of 6. Neither refusal consumes, because
    // the same buffer is cut below.
    EXPECT_EQ(TC_NetWorkBuffer::PACKET_INVALID, buffer.parseLengthPrefixedPacket(out, 8, MAX_FRAME));
    EXPECT_EQ(TC_NetWorkBuffer::PACKET_INVALID, buffer.parseLengthPrefixedPacket(out, 0, 6));
    // A minimum below 4 still refuses a length that cannot even hold itself.
    TC_NetWorkBuffer tiny;
    const std::string three = lengthField(3);
    tiny.appendBytes(three.data(), three.size());
    EXPECT_EQ(TC_NetWorkBuffer::PACKET_INVALID, tiny.parseLengthPrefixedPacket(out, 0, MAX_FRAME));
    // The maximum is inclusive: a length equal to it, 7, is cut.
    EXPECT_EQ(TC_NetWorkBuffer::PACKET_COMPLETE, buffer.parseLengthPrefixedPacket(out, 0, 7));
    EXPECT_EQ("abc", out);
}

TEST(TC_NetWorkBuffer, PeekAndConsumeAcrossChunks) {
    TC_NetWorkBuffer buffer;
    appendAll(buffer, {"abc", "", "de", "fghij"});
    EXPECT_EQ(10u, buffer.getTotalLength());

    std::string out = "untouched";
    EXPECT_FALSE(buffer.peekBytes(11, out));
    EXPECT_EQ("untouched", out);
    EXPECT_FALSE(buffer.consumeBytes(11));
    EXPECT_EQ(10u, buffer.getTotalLength());

    EXPECT_TRUE(buffer.peekBytes(0, out));
    EXPECT_EQ("", out);
    EXPECT_TRUE(buffer.peekBytes(6, out));
    EXPECT_EQ("abcdef", out);
    EXPECT_EQ(10u, buffer.getTotalLength());

    // This consume stops inside the first append, so the next peek starts at its third byte and
    // crosses into "de".
    EXPECT_TRUE(buffer.consumeBytes(2));
    EXPECT_TRUE(buffer.peekBytes(2, out));
    EXPECT_EQ("cd", out);
    EXPECT_TRUE(buffer.consumeBytes(3));  // ends exactly at the end of "de"
    EXPECT_TRUE(buffer.peekBytes(5, out));
    EXPECT_EQ("fghij", out);
    EXPECT_TRUE(buffer.consumeBytes(5));
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_TRUE(buffer.consumeBytes(0));
    EXPECT_TRUE(buffer.peekBytes(0, out));
}

TEST(TC_NetWorkBuffer, HeaderLengthIsBigEndianAndNeedsFourBytes) {
    TC_NetWorkBuffer buffer;
    appendAll(buffer, {"\x12"s, "\x34\x56"s});
    // Three bytes give 0 rather than a partial length.
    EXPECT_EQ(0u, buffer.getHeaderLength());
    appendAll(buffer, {"\x78\x9A"s});
    EXPECT_EQ(0x12345678u, buffer.getHeaderLength());
    EXPECT_TRUE(buffer.consumeBytes(1));
    // The header is now read from the next four bytes. Reading it consumed nothing, so 4 bytes
    // remain.
    EXPECT_EQ(0x3456789Au, buffer.getHeaderLength());
    EXPECT_EQ(4u, buffer.getTotalLength());
}

TEST(TC_NetWorkBuffer, ClearDropsEverythingAndTheBufferIsUsableAgain) {
    TC_NetWorkBuffer buffer;
    appendAll(buffer, {"abc", "def"});
    // Consuming first shows that the clear also drops a read position inside an append: the frame
    // appended next is cut from its start.
    EXPECT_TRUE(buffer.consumeBytes(1));
    buffer.clearChunks();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(0u, buffer.getTotalLength());
    const std::string wire = frame("again");
    buffer.appendChunk(wire);
    std::string out;
    ASSERT_EQ(TC_NetWorkBuffer::PACKET_COMPLETE, buffer.parseLengthPrefixedPacket(out, MIN_FRAME, MAX_FRAME));
    EXPECT_EQ("again", out);
}
