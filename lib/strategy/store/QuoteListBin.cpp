#include "strategy/store/QuoteListBin.h"

#include "codec/TteReader.h"
#include "codec/TteWriter.h"

namespace ryn {

template <>
std::string objToBin<std::vector<algo::Quote>>(const std::vector<algo::Quote>& quotes) {
    sdkzif::TteWriter writer;
    writer.write(quotes, 0);
    return std::string(writer.getBuffer(), writer.getLength());
}

void forEachQuoteInBin(const std::string& bin, const std::function<void(const algo::Quote&)>& onQuote) {
    sdkzif::TteReader reader(bin.data(), bin.size());
    std::vector<algo::Quote> quotes;
    reader.read(quotes, 0, false);
    for (const algo::Quote& quote : quotes) onQuote(quote);
}

}  // namespace ryn
