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

}  // namespace ryn
