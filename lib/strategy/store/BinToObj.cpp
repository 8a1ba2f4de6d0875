/*
 * Checks that a stored record decoded whole after its own readFrom: the reader skips the trailing
 * fields, then its position must equal the length with no misplaced fields.
 */
#include "strategy/store/BinToObj.h"

#include "codec/TteException.h"

namespace ryn {

void requireReadWhole(sdkzif::TteReader& reader) {
    reader.readPastTrailingFields();
    if (reader.getPosition() == reader.getLength() && reader.getMisplacedFields() == 0) return;
    throw sdkzif::TteDecodeException("stored form not read whole, read " + std::to_string(reader.getPosition()) +
                                     " of " + std::to_string(reader.getLength()) + " bytes, fields out of place: " +
                                     std::to_string(reader.getMisplacedFields()));
}

}  // namespace ryn
