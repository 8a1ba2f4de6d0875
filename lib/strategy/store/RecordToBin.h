#pragma once
// Encoding a record for a store: its fields without an enclosing head, written by its writeTo
// into a fresh stream of starting precision 255 (the record's own precision byte governs how its
// doubles are written). BinToObj.h reads it back.
#include <string>

#include "codec/TteWriter.h"

namespace ryn {

template <typename Record>
std::string recordToBin(const Record& record) {
    sdkzif::TteWriter writer;
    record.writeTo(writer);
    if (writer.getLength() == 0) return std::string();
    return std::string(writer.getBuffer(), writer.getLength());
}

}  // namespace ryn
