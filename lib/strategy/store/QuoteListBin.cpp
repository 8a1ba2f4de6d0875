/*
 * Encodes a day's quotes as one list at tag 0 of a fresh stream, and reads that list back quote by
 * quote. The reader decodes the whole list and checks that the blob was consumed before the first
 * callback runs.
 */
#include "strategy/store/QuoteListBin.h"

#include <utility>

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

void forEachQuoteInBin(const std::string& bin, const std::function<void(algo::Quote)>& onQuote) {
    if (bin.empty()) return;
    std::vector<algo::Quote> quotes;
    sdkzif::TteReader reader(bin.data(), bin.size());
    // The writer always writes the list, an empty one included.
    reader.read(quotes, 0, true);
    requireReadWhole(reader);
    for (algo::Quote& quote : quotes) onQuote(std::move(quote));
}

}  // namespace ryn
