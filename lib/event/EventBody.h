#pragma once
// The event body: the byte form in which every event travels. Three fields of the tag/type
// encoding, without struct marks around them:
//   tag 0  int32       the event id (the header's eName)
//   tag 1  byte block  the base part: the header's bytes for a plain event; for a request or
//                      response event the nested body (id, header bytes, EVReq / EVRsp bytes)
//   tag 2  byte block  the payload record encoded on its own
// Both blocks are always written, also when empty, and all three fields are required when read,
// in tag order, each decoded before the next is read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/TteReader.h"
#include "codec/TteWriter.h"

namespace ryn {

class EventBody {
public:
    static std::vector<char> encode(int32_t eventId, const std::vector<char>& basePart,
                                    const std::vector<char>& payload);

    // The fields of a body, read one at a time from a reader over the body, each required.
    // A decoder reads tag 0, then tag 1 and decodes the base from it, and only then reads
    // tag 2: a malformed body fails at the first field that is wrong, and a failure at tag 2
    // leaves the header as decoded. Anything after tag 2 is not read.
    static int32_t readEventId(sdkzif::TteReader& reader);
    static std::vector<char> readBasePart(sdkzif::TteReader& reader);
    static std::vector<char> readPayload(sdkzif::TteReader& reader);

    // A record encoded on its own: a fresh writer, the record's own precision, its fields.
    template <typename Record>
    static std::vector<char> encodeRecord(const Record& record) {
        sdkzif::TteWriter writer;
        record.writeTo(writer);
        return writer.toBytes();
    }

    // Decodes the record from a payload block. An empty block leaves the record as it is: an
    // event that carries nothing keeps its constructed defaults.
    template <typename Record>
    static void decodeRecord(const std::vector<char>& block, Record& record) {
        if (block.empty()) return;
        sdkzif::TteReader reader(block.data(), block.size());
        record.readFrom(reader);
    }

    // Refuses a decoded body that belongs to another event: the id at tag 0 and the header's
    // eName must both be the event's own id. Decoding itself needs neither; the refusal stays
    // on purpose: handlers are chosen by the event's id and cast the payload to that id's
    // record, so without it a remote peer could steer a body into a handler whose cast fails.
    // Throws sdkzif::TteDecodeInvalidValue, which the receiver treats as an undecodable body.
    static void checkIds(int32_t bodyId, int32_t headerId, int32_t eventId);
};

}  // namespace ryn
