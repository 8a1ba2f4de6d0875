#include "strategy/store/QuoteListBin.h"

#include "codec/TteReader.h"
#include "codec/TteWriter.h"
#include "strategy/store/BinToObj.h"

namespace ryn {

template <>
std::string objToBin<std::vector<algo::Quote>>(const std::vector<algo::Quote>& quotes) {
    sdkzif::TteWriter writer;
    writer.write(quotes, 0);
    return std::string(writer.getBuffer(), writer.getLength());
}

void quotesFromBin(const std::string& bin, std::vector<algo::Quote>& quotes) {
    quotes.clear();
    if (bin.empty()) return;
    sdkzif::TteReader reader(bin.data(), bin.size());
    // The writer always writes the list, an empty one included.
    reader.read(quotes, 0, true);
    requireReadWhole(reader);
}

}  // namespace ryn
