#pragma once
// A stand-in data host on loopback: answers the data-host client's five requests from a fixture
// data set (FixtureData), with replies built from the project's own records:
//
//   3450 -> 3451  base data: the data set's version and, when the requester's version differs,
//                 the LZ4 block of the encoded algo::DataBase (algo::DataBaseRspBin)
//   3452 -> 3453  season fields: the records of the requested symbols whose update time is later
//                 than the requester's (algo::SeasonFieldRsp in an algo::SeasonFieldRspBin)
//   3454 -> 3455  a daily field: the values of the requested symbols that the data set has at the
//                 trade date (algo::DailyFieldRsp in an algo::DailyFieldRspBin)
//   3456 -> 3457  a daily table field: one compressed row per requested symbol that has one
//                 (algo::CompactFieldRsp in an algo::DailyFieldRspBin)
//   3458 -> 3459  season table fields, as 3452 (algo::TableFieldRsp)
//
// An answer with nothing to deliver carries an empty payload. Knobs, per request id, make the
// answers go wrong in the ways a test needs: a result code and message, an empty or undecodable
// payload, one undecodable or empty table row, season records that were not asked for, no answer at all, an answer after a delay; result codes
// can also be queued for the next requests of an id (a data host that is not ready at first).
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/EventPeer.h"
#include "peers/FixtureData.h"

namespace kolvex3test {

class DataHostPeer {
public:
    static constexpr int32_t BASE_DATA_REQ = 3450;
    static constexpr int32_t SEASON_FIELD_REQ = 3452;
    static constexpr int32_t DAILY_FIELD_REQ = 3454;
    static constexpr int32_t DAILY_TABLE_FIELD_REQ = 3456;
    static constexpr int32_t SEASON_TABLE_FIELD_REQ = 3458;

    struct Knob {
        // UNDECODABLE_ROW / EMPTY_ROW (3457 only): the row of the last symbol, in symbol order,
        // that has one does not decode / is an empty block; the rows before it are sound.
        // EVERY_RECORD (3453 and 3459 only): every record of the field, asked for or not.
        enum class Payload { DATA, EMPTY, UNDECODABLE, UNDECODABLE_ROW, EMPTY_ROW, EVERY_RECORD };

        int32_t resultCode = 0;
        std::string resultMessage;
        Payload payload = Payload::DATA;
        bool silent = false;
        std::chrono::milliseconds delay{0};

        static Knob result(int32_t code, std::string message);
        static Knob emptyPayload();
        static Knob undecodablePayload();
        static Knob undecodableRow();
        static Knob emptyRow();
        static Knob everyRecord();
        static Knob silence();
        static Knob delayed(std::chrono::milliseconds wait);
    };

    // Listens on 127.0.0.1 (port chosen by the system) and answers from `data`.
    explicit DataHostPeer(FixtureData data = FixtureData::standard());

    DataHostPeer(const DataHostPeer&) = delete;
    DataHostPeer& operator=(const DataHostPeer&) = delete;

    uint16_t port() const { return _events.port(); }
    EventPeer& events() { return _events; }

    // Replaces the data set for the following answers.
    void setData(FixtureData data);
    FixtureData data() const;

    // Sets the knob of one request id (one of the five above); resetKnobs answers normally again.
    void setKnob(int32_t requestId, Knob knob);
    void resetKnobs();
    // The next requests of the id are answered with these result codes (no payload), one each,
    // before the knob's answers resume.
    void queueResultCodes(int32_t requestId, const std::vector<int32_t>& codes);

    // The requests of an id received so far, in order.
    std::vector<ryn::EventPtr> requests(int32_t requestId) const;
    int32_t requestCount(int32_t requestId) const;

    // The payload an undecodable knob sends: a block that LZ4 refuses.
    static std::string undecodableBytes();

private:
    void script(int32_t requestId, const Knob& knob);
    // The payload (version, block) answering a request under the current data set.
    void fillPayload(const ryn::EventPtr& request, const ryn::EventPtr& response) const;
    std::string basePayload(const ryn::EventPtr& request, std::string& version) const;
    // `everyRecord`: the field's records of every symbol, not only the newer ones asked for.
    std::string seasonPayload(const ryn::EventPtr& request, bool everyRecord = false) const;
    std::string seasonTablePayload(const ryn::EventPtr& request, bool everyRecord = false) const;
    std::string dailyPayload(const ryn::EventPtr& request) const;
    // `lastRow` replaces the block of the last row (none: every row is sound).
    std::string dailyTablePayload(const ryn::EventPtr& request, const std::string* lastRow = nullptr) const;
    // The next queued code of the id, or 0 when none is queued.
    int32_t takeQueuedCode(int32_t requestId);

    mutable std::mutex _mutex;  // guards the data set, read on the peer's thread
    FixtureData _data;
    std::map<int32_t, std::deque<int32_t>> _queuedCodes;
    // Declared last, so destroyed first: its thread runs the replies, which use the members above.
    EventPeer _events;
};

}  // namespace kolvex3test
