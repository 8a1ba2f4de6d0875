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

// Reads past the fields left after the record's read, then raises the codec's decode exception
// unless every byte of the input read as a field in its place (see
// TteReader::getMisplacedFields). Fields with tags above the record's own are a newer writer's
// and are read past, at the top as in every nested record. An optional read takes a damaged head
// (a smaller tag, a struct end) as the end of the record's fields, and a search steps over a
// field of a smaller tag without a word: either way the record would hold part of what was
// stored, so such a field, bytes that do not read as fields, or a position past the end refuse
// the read.
void requireReadWhole(sdkzif::TteReader& reader);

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
