#pragma once
// Decoding a stored record: the stores keep a record as its fields without an enclosing head,
// as written by its writeTo into a fresh stream.
#include <string>

#include "codec/TteReader.h"

namespace ryn {

// Reads `record` from `bin` through a reader of starting precision 255. An empty byte string
// leaves the record untouched; a decoding error raises the codec's exception.
template <typename Record>
void binToObj(const std::string& bin, Record& record) {
    if (bin.empty()) return;
    sdkzif::TteReader reader(bin.data(), bin.size());
    record.readFrom(reader);
}

// Raises the codec's decode exception unless the reader took every byte of its input through
// fields it was asked for. An optional read takes a damaged head (a larger tag, a struct end) as
// the end of the record's fields and leaves the rest unread, and a search steps over a field of a
// smaller tag without a word: either way the record would hold part of what was stored.
void requireReadWhole(const sdkzif::TteReader& reader);

// binToObj for a stored blob that must be read whole (a bar group, a bar, a day's ticks): the
// same read, then requireReadWhole. An empty byte string still leaves the record untouched.
template <typename Record>
void binToObjWhole(const std::string& bin, Record& record) {
    if (bin.empty()) return;
    sdkzif::TteReader reader(bin.data(), bin.size());
    record.readFrom(reader);
    requireReadWhole(reader);
}

}  // namespace ryn
