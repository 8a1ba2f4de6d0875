// The tick text reader on arbitrary text: it never crashes, never allocates beyond what the text
// can describe, and every quote it accepts has as many ask levels as bid levels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "strategy/store/CSVFormat.h"
#include "util/TC_Logger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Rejected lines log; the lines themselves are not what is under test.
    static const bool quiet = sdkzif::globalLogger().setLogLevel("NONE") == 0;
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<algo::Quote> quotes;
    if (!ryn::CSVFormat::loadString(text, quotes)) __builtin_trap();
    for (const algo::Quote& quote : quotes) {
        if (quote.bids.size() != quote.asks.size()) __builtin_trap();
        if (quote.bids.size() > size) __builtin_trap();
    }
    ryn::CSVFormat::parseTimeStamp(text);
    return 0;
}
