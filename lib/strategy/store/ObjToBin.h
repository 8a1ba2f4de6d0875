#pragma once
// Encoding a record for a store: its fields without an enclosing head, written by its writeTo
// into a fresh stream of starting precision 255 (the record's own precision byte governs how its
// doubles are written). BinToObj.h reads it back. Other forms specialise objToBin (a quote list:
// QuoteListBin.h).
#include <string>

#include "codec/TteWriter.h"

namespace ryn {

template <typename Object>
std::string objToBin(const Object& object) {
    sdkzif::TteWriter writer;
    object.writeTo(writer);
    if (writer.getLength() == 0) return std::string();
    return std::string(writer.getBuffer(), writer.getLength());
}

}  // namespace ryn
