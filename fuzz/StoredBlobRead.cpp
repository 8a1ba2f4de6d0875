// The readers of stored blobs on arbitrary bytes: as a bar group's text and as its LZ4 blob, and
// as a day's quote list. Only the decode exceptions may come out of the text reads, nothing out
// of the group read and the listing's check, and the two agree on every blob: a group one of
// them serves, the other does not refuse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/TteException.h"
#include "records/algo/KBarGroupBin.h"
#include "records/algo/Quote.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/KBarGroupCheck.h"
#include "strategy/store/KBarProxy.h"
#include "strategy/store/QuoteListBin.h"
#include "util/TC_Logger.h"

namespace {

void readGroupText(const std::string& text) {
    try {
        algo::KBarGroupBin groupBin;
        ryn::binToObjWhole(text, groupBin);
        ryn::KBarProxy::toBarGroup(groupBin);
    } catch (const sdkzif::TteDecodeException&) {
        // Bytes that are not a whole group are refused; that is the usual outcome.
    }
}

void readQuoteList(const std::string& bin) {
    try {
        std::size_t quotes = 0;
        ryn::forEachQuoteInBin(bin, [&quotes](const algo::Quote&) { ++quotes; });
        if (quotes > bin.size()) __builtin_trap();
    } catch (const sdkzif::TteDecodeException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Blobs that do not uncompress log; the lines are not what is under test.
    static const bool quiet = sdkzif::globalLogger().setLogLevel("NONE") == 0;
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readGroupText(bytes);
    readQuoteList(bytes);
    algo::KBarGroup group;
    int code = 0;
    const bool served = ryn::KBarGroupCheck::readGroup(bytes, group, code).empty();
    if (served != ryn::KBarGroupCheck::blobFault(bytes).empty()) __builtin_trap();
    return 0;
}
