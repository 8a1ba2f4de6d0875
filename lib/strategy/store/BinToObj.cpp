#include "strategy/store/BinToObj.h"

#include "codec/TteException.h"

namespace ryn {

void requireReadWhole(const sdkzif::TteReader& reader) {
    if (reader.getPosition() == reader.getLength() && reader.getSteppedOverFields() == 0) return;
    throw sdkzif::TteDecodeException(
        "stored form not read whole, read " + std::to_string(reader.getPosition()) + " of " +
        std::to_string(reader.getLength()) + " bytes, stepped over " +
        std::to_string(reader.getSteppedOverFields()) + " fields");
}

}  // namespace ryn
