// The data-host test peer, held to hand-built bytes: for each of its five request kinds a
// request frame written by hand goes in over a plain socket and the answer frame must be the
// hand-built one (event body, response part, payload record, LZ4 block). The data sets are tiny
// so that every LZ4 block is a single literal run (token = length << 4, the bytes follow).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "event/EventNames.h"
#include "peers/DataHostPeer.h"
#include "support/RecordBytes.h"

namespace {

using kolvex3test::DataHostPeer;
using kolvex3test::FixtureData;
using ryn::test::bytesOfHex;
using ryn::test::hexOf;

// Writes the frame to a fresh connection and reads one frame back (empty after 10 s or a close).
std::vector<char> exchangeFrame(uint16_t port, const std::vector<char>& frame) {
    // Each call opens a new socket, so every exchange is a fresh connection. If the socket can't
    // be made, the empty answer reports the failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    // SO_RCVTIMEO makes a recv fail after 10 s instead of blocking forever when the peer never
    // answers.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<char> answer;
    // Appends exactly count bytes to answer, looping because recv may deliver fewer than asked. It
    // returns false on a timeout, an error or a close (recv returning 0 or less), and the caller
    // then clears the buffer.
    auto readExactly = [&](std::size_t count) {
        const std::size_t start = answer.size();
        answer.resize(start + count);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::recv(fd, answer.data() + start + done, count - done, 0);
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
    // The request counts as sent only if a single send wrote every byte. After that the 4-byte
    // length prefix is read.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, frame.data(), frame.size(), 0) == static_cast<ssize_t>(frame.size()) && readExactly(4)) {
        // The prefix is big-endian and counts itself. For example, a prefix of 32 means 28 more
        // bytes follow.
        const uint32_t length = (static_cast<uint32_t>(static_cast<unsigned char>(answer[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(answer[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(answer[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(answer[3]));
        // A length below 4 can't cover its own prefix, and length - 4 would wrap around. That case
        // and a short read both yield an empty answer.
        if (length < 4 || !readExactly(length - 4)) answer.clear();
    } else {
        answer.clear();
    }
    ::close(fd);
    // The result keeps its length prefix, so hexOf renders the whole frame just as the expected
    // strings are written.
    return answer;
}

// Every case starts from data whose base version is "v9". Each case then fills in one data set.
FixtureData emptyData() {
    FixtureData data;
    data.baseVersion = "v9";
    return data;
}

// name labels failures through SCOPED_TRACE, and data fills the fixture. The two frames are spaced
// hex text, and the answer is compared after hexOf.
struct GoldenCase {
    const char* name;
    std::function<void(FixtureData&)> data;
    const char* requestFrame;
    const char* answerFrame;
};

// Request frames: the length, tag 0 the id, tag 1 the nested body (id, header block with eName,
// EVReq block with request id "R1"), tag 2 the payload block.
const GoldenCase kCases[] = {
    {"base data: version v9 and the block of DataBase{constIndex {}, versions {BAR: v1}}",
     [](FixtureData& data) { data.base.versions = {{"BAR", "v1"}}; },
     "00 00 00 20 01 0D 7A 1D 00 00 12 01 0D 7A 1D 00 00 03 01 0D 7A 2D 00 00 04 06 02 52 31 2D 00 0C",
     "00 00 00 36 01 0D 7B 1D 00 00 12 01 0D 7B 1D 00 00 03 01 0D 7B 2D 00 00 04 06 02 52 31 "
     "2D 00 00 15 06 02 76 39 16 0F E0 6A 0B 78 00 01 06 03 42 41 52 16 02 76 31"},
    {"season field f of S, requester's update time 0: the record {updateTime 5}",
     [](FixtureData& data) { data.seasonFields["f"]["S"].updateTime = 5; },
     "00 00 00 2C 01 0D 7C 1D 00 00 12 01 0D 7C 1D 00 00 03 01 0D 7C 2D 00 00 04 06 02 52 31 "
     "2D 00 00 0B 06 01 66 19 00 01 0A 06 01 53 0B",
     "00 00 00 2E 01 0D 7D 1D 00 00 12 01 0D 7D 1D 00 00 03 01 0D 7D 2D 00 00 04 06 02 52 31 "
     "2D 00 00 0D 16 0B A0 08 00 01 06 01 53 1A 00 05 0B"},
    {"daily field f of S at date 7: {tradeDate 7, field f, values {S: 1.5}}",
     [](FixtureData& data) { data.dailyValues["f"][7]["S"] = 1.5; },
     "00 00 00 2C 01 0D 7E 1D 00 00 12 01 0D 7E 1D 00 00 03 01 0D 7E 2D 00 00 04 06 02 52 31 2D 00 00 0B 00 07 16 01 66 29 00 01 06 01 53",
     "00 00 00 39 01 0D 7F 1D 00 00 12 01 0D 7F 1D 00 00 03 01 0D 7F 2D 00 00 04 06 02 52 31 2D 00 00 18 16 16 F0 05 "
     "00 07 16 01 66 28 00 01 06 01 53 15 3F F8 00 00 00 00 00 00"},
    {"daily table field f of S at date 7: the row {tradeDate 7} as its own block",
     [](FixtureData& data) { data.dailyTableRows["f"][7]["S"].tradeDate = 7; },
     "00 00 00 2C 01 0D 80 1D 00 00 12 01 0D 80 1D 00 00 03 01 0D 80 2D 00 00 04 06 02 52 31 2D 00 00 0B 00 07 16 01 66 29 00 01 06 01 53",
     "00 00 00 35 01 0D 81 1D 00 00 12 01 0D 81 1D 00 00 03 01 0D 81 2D 00 00 04 06 02 52 31 2D 00 00 14 16 12 F0 01 "
     "08 00 01 06 01 53 16 03 20 10 07 16 01 66 20 07"},
    {"season table field f of S, requester's update time 0: the table {updateTime 5}",
     [](FixtureData& data) { data.seasonTables["f"]["S"].updateTime = 5; },
     "00 00 00 2C 01 0D 82 1D 00 00 12 01 0D 82 1D 00 00 03 01 0D 82 2D 00 00 04 06 02 52 31 "
     "2D 00 00 0B 06 01 66 19 00 01 0A 06 01 53 0B",
     "00 00 00 2E 01 0D 83 1D 00 00 12 01 0D 83 1D 00 00 03 01 0D 83 2D 00 00 04 06 02 52 31 "
     "2D 00 00 0D 16 0B A0 08 00 01 06 01 53 1A 00 05 0B"},
};

// Each case builds its own peer from its own data, so nothing set for one case carries into the
// next.
TEST(DataHostPeer, AnswersEachRequestKindWithTheHandBuiltFrame) {
    // Called before any peer is created, in every test here.
    ryn::initEventNamesAndErrorMessages();
    for (const GoldenCase& golden : kCases) {
        SCOPED_TRACE(golden.name);
        FixtureData data = emptyData();
        golden.data(data);
        DataHostPeer peer(data);
        // Comparing hex text makes a mismatch print both frames byte by byte.
        EXPECT_EQ(hexOf(exchangeFrame(peer.port(), bytesOfHex(golden.requestFrame))), golden.answerFrame);
    }
}

// When the requester already holds the base version, the answer carries the version with no data
// block.
TEST(DataHostPeer, RequesterHoldingTheVersionGetsTheVersionAlone) {
    ryn::initEventNamesAndErrorMessages();
    DataHostPeer peer(emptyData());
    // Request payload: version "v9" at tag 1.
    const std::string answer = hexOf(exchangeFrame(
        peer.port(), bytesOfHex("00 00 00 25 01 0D 7A 1D 00 00 12 01 0D 7A 1D 00 00 03 01 0D 7A "
                                "2D 00 00 04 06 02 52 31 2D 00 00 04 16 02 76 39")));
    EXPECT_EQ(answer, "00 00 00 25 01 0D 7B 1D 00 00 12 01 0D 7B 1D 00 00 03 01 0D 7B 2D 00 00 04 06 02 52 31 "
                      "2D 00 00 04 06 02 76 39");
}

// One request is sent three times against the same peer, with a different knob set for
// BASE_DATA_REQ before each send.
TEST(DataHostPeer, KnobsSetTheResultAndThePayload) {
    ryn::initEventNamesAndErrorMessages();
    FixtureData data = emptyData();
    data.base.versions = {{"BAR", "v1"}};
    DataHostPeer peer(data);
    const std::vector<char> request = bytesOfHex(
        "00 00 00 20 01 0D 7A 1D 00 00 12 01 0D 7A 1D 00 00 03 01 0D 7A 2D 00 00 04 06 02 52 31 2D 00 0C");

    // Result 15 with message "no": EVRsp gains ret (tag 1) and msg (tag 2); the payload stays.
    peer.setKnob(DataHostPeer::BASE_DATA_REQ, DataHostPeer::Knob::result(15, "no"));
    EXPECT_EQ(hexOf(exchangeFrame(peer.port(), request)),
              "00 00 00 3C 01 0D 7B 1D 00 00 18 01 0D 7B 1D 00 00 03 01 0D 7B 2D 00 00 0A 06 02 52 31 10 0F 26 02 6E 6F "
              "2D 00 00 15 06 02 76 39 16 0F E0 6A 0B 78 00 01 06 03 42 41 52 16 02 76 31");

    // With emptyPayload the answer is identical to the one for a requester that already holds the
    // version.
    peer.setKnob(DataHostPeer::BASE_DATA_REQ, DataHostPeer::Knob::emptyPayload());
    EXPECT_EQ(hexOf(exchangeFrame(peer.port(), request)),
              "00 00 00 25 01 0D 7B 1D 00 00 12 01 0D 7B 1D 00 00 03 01 0D 7B 2D 00 00 04 06 02 52 31 "
              "2D 00 00 04 06 02 76 39");

    peer.setKnob(DataHostPeer::BASE_DATA_REQ, DataHostPeer::Knob::undecodablePayload());
    EXPECT_EQ(hexOf(exchangeFrame(peer.port(), request)),
              "00 00 00 2B 01 0D 7B 1D 00 00 12 01 0D 7B 1D 00 00 03 01 0D 7B 2D 00 00 04 06 02 52 31 "
              "2D 00 00 0A 06 02 76 39 16 04 F0 FF FF FF");

    peer.resetKnobs();
    // requestCount counts all three requests, and resetKnobs does not clear that count.
    EXPECT_EQ(peer.requestCount(DataHostPeer::BASE_DATA_REQ), 3);
}

}  // namespace
