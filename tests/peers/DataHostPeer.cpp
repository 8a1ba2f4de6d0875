/*
 * Answers the data host's five request ids through EventPeer scripts: each id gets a reply of id +
 * 1 whose filler first checks a per-id queue of result codes, then builds the normal payload from
 * the fixture data set, then lets the knob overwrite that payload. The replies run on the peer's
 * thread while tests change data and queues on their own, so both sit behind _mutex. Recorded
 * requests are read back from the EventPeer's list of received events.
 */
#include "peers/DataHostPeer.h"

#include <string>
#include <utility>

#include "records/algo/CompactFieldRsp.h"
#include "records/algo/DailyFieldReq.h"
#include "records/algo/DailyFieldRsp.h"
#include "records/algo/DailyFieldRspBin.h"
#include "records/algo/DataBaseReq.h"
#include "records/algo/SeasonFieldReq.h"
#include "records/algo/SeasonFieldRsp.h"
#include "records/algo/SeasonFieldRspBin.h"
#include "records/algo/TableFieldRsp.h"
#include "records/ryn/EVRsp.h"

namespace kolvex3test {

namespace {

// The ids that the constructor and resetKnobs script. setKnob with any other id still scripts it,
// with a reply of that id + 1.
constexpr int32_t kRequestIds[] = {DataHostPeer::BASE_DATA_REQ, DataHostPeer::SEASON_FIELD_REQ,
                                   DataHostPeer::DAILY_FIELD_REQ, DataHostPeer::DAILY_TABLE_FIELD_REQ,
                                   DataHostPeer::SEASON_TABLE_FIELD_REQ};

// The records of a field whose update time is later than the requester's copy; with
// `everyRecord` the field's records of every symbol, asked for or not.
template <typename Record>
std::map<std::string, Record> newerRecords(const std::map<std::string, std::map<std::string, Record>>& byField,
                                           const algo::SeasonFieldReq& request, bool everyRecord) {
    // A record goes out only when its update time is strictly later: with unit updateTime 5, a
    // record at 5 stays behind and one at 6 is delivered. Symbols the field lacks are skipped, and
    // an unknown field yields an empty map.
    std::map<std::string, Record> delivered;
    const auto field = byField.find(request.field);
    if (field == byField.end()) return delivered;
    // Returns the whole field, even when the request lists no units.
    if (everyRecord) return field->second;
    for (const algo::SeasonFieldUnit& unit : request.units) {
        const auto record = field->second.find(unit.symbol);
        if (record != field->second.end() && record->second.updateTime > unit.updateTime) {
            delivered[unit.symbol] = record->second;
        }
    }
    return delivered;
}

// The entries of field -> date -> symbol -> value at the request's field and date, for the
// requested symbols that have one.
template <typename Value>
std::map<std::string, Value> valuesAt(const std::map<std::string, std::map<int32_t, std::map<std::string, Value>>>& byField,
                                      const algo::DailyFieldReq& request) {
    // A missing field or trade date yields an empty map. A symbol asked for twice appears once,
    // because the result is a map.
    std::map<std::string, Value> found;
    const auto field = byField.find(request.field);
    if (field == byField.end()) return found;
    const auto date = field->second.find(request.tradeDate);
    if (date == field->second.end()) return found;
    for (const std::string& symbol : request.symbols) {
        const auto value = date->second.find(symbol);
        if (value != date->second.end()) found[symbol] = value->second;
    }
    return found;
}

// Every other member keeps its default, so the code is 0, there is no delay and the peer is not
// silent.
DataHostPeer::Knob payloadKnob(DataHostPeer::Knob::Payload payload) {
    DataHostPeer::Knob knob;
    knob.payload = payload;
    return knob;
}

}  // namespace

// The payload stays DATA, so the reply still carries the normal payload next to the code and
// message.
DataHostPeer::Knob DataHostPeer::Knob::result(int32_t code, std::string message) {
    Knob knob;
    knob.resultCode = code;
    knob.resultMessage = std::move(message);
    return knob;
}

DataHostPeer::Knob DataHostPeer::Knob::emptyPayload() { return payloadKnob(Payload::EMPTY); }

DataHostPeer::Knob DataHostPeer::Knob::undecodablePayload() { return payloadKnob(Payload::UNDECODABLE); }

DataHostPeer::Knob DataHostPeer::Knob::undecodableRow() { return payloadKnob(Payload::UNDECODABLE_ROW); }

DataHostPeer::Knob DataHostPeer::Knob::emptyRow() { return payloadKnob(Payload::EMPTY_ROW); }

DataHostPeer::Knob DataHostPeer::Knob::everyRecord() { return payloadKnob(Payload::EVERY_RECORD); }

// script() checks silent first, so a silent knob ignores any delay, code or payload. The request
// is still recorded.
DataHostPeer::Knob DataHostPeer::Knob::silence() {
    Knob knob;
    knob.silent = true;
    return knob;
}

DataHostPeer::Knob DataHostPeer::Knob::delayed(std::chrono::milliseconds wait) {
    Knob knob;
    knob.delay = wait;
    return knob;
}

// Scripts all five ids with default knobs, so every request is answered normally until a knob is
// set.
DataHostPeer::DataHostPeer(FixtureData data) : _data(std::move(data)) { resetKnobs(); }

// Later fillers read the new set under the same lock. A reply already filled keeps the old data.
void DataHostPeer::setData(FixtureData data) {
    std::lock_guard<std::mutex> lock(_mutex);
    _data = std::move(data);
}

FixtureData DataHostPeer::data() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _data;
}

// Replaces the whole script of the id. Codes already queued for it stay queued.
void DataHostPeer::setKnob(int32_t requestId, Knob knob) { script(requestId, knob); }

// Restores the scripts only and does not clear queued result codes.
void DataHostPeer::resetKnobs() {
    for (const int32_t requestId : kRequestIds) {
        script(requestId, Knob());
    }
}

// Appends to what is already queued, so two calls with {8} and {5} yield 8 and then 5.
void DataHostPeer::queueResultCodes(int32_t requestId, const std::vector<int32_t>& codes) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::deque<int32_t>& queue = _queuedCodes[requestId];
    queue.insert(queue.end(), codes.begin(), codes.end());
}

// A queued 0 is taken like any other code, but it reads as "none", so that request gets the knob's
// normal answer.
int32_t DataHostPeer::takeQueuedCode(int32_t requestId) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::deque<int32_t>& queue = _queuedCodes[requestId];
    if (queue.empty()) return 0;
    const int32_t code = queue.front();
    queue.pop_front();
    return code;
}

// Scans every event the EventPeer has received, from every client. The EventPeer's own lock guards
// that list, not _mutex.
std::vector<ryn::EventPtr> DataHostPeer::requests(int32_t requestId) const {
    std::vector<ryn::EventPtr> matching;
    for (const ryn::EventPtr& event : _events.receivedEvents()) {
        if (event->getEventId() == requestId) matching.push_back(event);
    }
    return matching;
}

int32_t DataHostPeer::requestCount(int32_t requestId) const {
    return static_cast<int32_t>(requests(requestId).size());
}

std::string DataHostPeer::undecodableBytes() {
    // A literal run whose length bytes promise far more input than follows.
    return std::string("\xF0\xFF\xFF\xFF", 4);
}

// The response id is the request id + 1, for example 3450 -> 3451. The delay and the code and
// message go into the script, so EventPeer applies them before the filler runs.
void DataHostPeer::script(int32_t requestId, const Knob& knob) {
    if (knob.silent) {
        _events.script(requestId, EventPeer::Script::neverReply());
        return;
    }
    EventPeer::Script script = EventPeer::Script::reply(requestId + 1);
    script.after(knob.delay).withResult(knob.resultCode, knob.resultMessage);
    const Knob::Payload payload = knob.payload;
    // The filler captures this and the payload kind by value, so the knob object need not outlive
    // the call.
    script.filling([this, payload](const ryn::EventPtr& request, const ryn::EventPtr& response) {
        const int32_t queued = takeQueuedCode(request->getEventId());
        auto* result = dynamic_cast<ryn::EVRsp*>(response.get());
        // A nonzero queued code overrides the knob's code and ends the filler with no payload. A
        // response that is not an EVRsp still uses up the code and then gets its payload.
        if (queued != 0 && result != nullptr) {
            result->ret = queued;
            result->msg = "data host code " + std::to_string(queued);
            return;
        }
        // The normal payload is always built first. The branches below overwrite it only for the
        // ids a knob applies to and leave it as built for every other id.
        fillPayload(request, response);
        if (payload == Knob::Payload::DATA) return;
        // Rebuilds only the two season payloads with every record of the field. Other ids keep the
        // normal payload.
        if (payload == Knob::Payload::EVERY_RECORD) {
            std::lock_guard<std::mutex> lock(_mutex);
            if (request->getEventId() == SEASON_FIELD_REQ) {
                response->getObject<algo::SeasonFieldRspBin>().binBuf = seasonPayload(request, true);
            } else if (request->getEventId() == SEASON_TABLE_FIELD_REQ) {
                response->getObject<algo::SeasonFieldRspBin>().binBuf = seasonTablePayload(request, true);
            }
            return;
        }
        if (payload == Knob::Payload::UNDECODABLE_ROW || payload == Knob::Payload::EMPTY_ROW) {
            if (request->getEventId() != DAILY_TABLE_FIELD_REQ) return;
            // The replacement block is a local string, and the call below only reads it through
            // the pointer before returning.
            const std::string lastRow = payload == Knob::Payload::EMPTY_ROW ? std::string() : undecodableBytes();
            std::lock_guard<std::mutex> lock(_mutex);
            response->getObject<algo::DailyFieldRspBin>().binBuf = dailyTablePayload(request, &lastRow);
            return;
        }
        // Empty and undecodable payloads apply to every id. Both daily ids carry a
        // DailyFieldRspBin, so the final else covers both.
        const std::string bytes = payload == Knob::Payload::EMPTY ? std::string() : undecodableBytes();
        if (request->getEventId() == BASE_DATA_REQ) {
            response->getObject<algo::DataBaseRspBin>().buf = bytes;
        } else if (request->getEventId() == SEASON_FIELD_REQ || request->getEventId() == SEASON_TABLE_FIELD_REQ) {
            response->getObject<algo::SeasonFieldRspBin>().binBuf = bytes;
        } else {
            response->getObject<algo::DailyFieldRspBin>().binBuf = bytes;
        }
    });
    _events.script(requestId, script);
}

// Picks the payload by request id under the lock. Any other id leaves the response as EventPeer
// built it.
void DataHostPeer::fillPayload(const ryn::EventPtr& request, const ryn::EventPtr& response) const {
    std::lock_guard<std::mutex> lock(_mutex);
    switch (request->getEventId()) {
        case BASE_DATA_REQ: {
            auto& answer = response->getObject<algo::DataBaseRspBin>();
            answer.buf = basePayload(request, answer.version);
            break;
        }
        case SEASON_FIELD_REQ:
            response->getObject<algo::SeasonFieldRspBin>().binBuf = seasonPayload(request);
            break;
        case SEASON_TABLE_FIELD_REQ:
            response->getObject<algo::SeasonFieldRspBin>().binBuf = seasonTablePayload(request);
            break;
        case DAILY_FIELD_REQ:
            response->getObject<algo::DailyFieldRspBin>().binBuf = dailyPayload(request);
            break;
        case DAILY_TABLE_FIELD_REQ:
            response->getObject<algo::DailyFieldRspBin>().binBuf = dailyTablePayload(request);
            break;
        default:
            break;
    }
}

std::string DataHostPeer::basePayload(const ryn::EventPtr& request, std::string& version) const {
    // The data set's version is sent in every answer, whether or not a block goes with it.
    version = _data.baseVersion;
    // A requester that holds this version already gets the version alone.
    if (request->getObject<algo::DataBaseReq>().version == _data.baseVersion) return std::string();
    return _data.compressedBase();
}

std::string DataHostPeer::seasonPayload(const ryn::EventPtr& request, bool everyRecord) const {
    algo::SeasonFieldRsp answer;
    // The answer map may be empty, and it is compressed all the same.
    answer.symbolFields = newerRecords(_data.seasonFields, request->getObject<algo::SeasonFieldReq>(), everyRecord);
    return compressRecord(answer);
}

std::string DataHostPeer::seasonTablePayload(const ryn::EventPtr& request, bool everyRecord) const {
    algo::TableFieldRsp answer;
    answer.tableFields = newerRecords(_data.seasonTables, request->getObject<algo::SeasonFieldReq>(), everyRecord);
    return compressRecord(answer);
}

std::string DataHostPeer::dailyPayload(const ryn::EventPtr& request) const {
    const auto& fieldRequest = request->getObject<algo::DailyFieldReq>();
    algo::DailyFieldRsp answer;
    answer.tradeDate = fieldRequest.tradeDate;
    answer.field = fieldRequest.field;
    answer.values = valuesAt(_data.dailyValues, fieldRequest);
    // No value for any requested symbol gives an empty payload instead of an encoded empty record.
    if (answer.values.empty()) return std::string();
    return compressRecord(answer);
}

std::string DataHostPeer::dailyTablePayload(const ryn::EventPtr& request, const std::string* lastRow) const {
    const auto& fieldRequest = request->getObject<algo::DailyFieldReq>();
    algo::CompactFieldRsp answer;
    // Each row is compressed on its own, and the whole CompactFieldRsp is compressed again below.
    for (const auto& [symbol, row] : valuesAt(_data.dailyTableRows, fieldRequest)) {
        answer.frames[symbol] = compressRecord(row);
    }
    // Replaces the last frame in symbol order: rows for "A" and "B" leave "A" sound and replace
    // "B".
    if (lastRow != nullptr && !answer.frames.empty()) answer.frames.rbegin()->second = *lastRow;
    // Checked after the replacement, so a request with no rows gets an empty payload whatever
    // lastRow holds.
    if (answer.frames.empty()) return std::string();
    answer.field = fieldRequest.field;
    answer.tradeDate = fieldRequest.tradeDate;
    return compressRecord(answer);
}

}  // namespace kolvex3test
