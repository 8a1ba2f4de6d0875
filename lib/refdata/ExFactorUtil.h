#pragma once
// The process-wide store of per-symbol ex-rights data and the price adjuster across ex-rights
// events (dividends, splits and the like). It holds, per symbol, the ex-rights factors by time and
// two date-keyed flag maps (special treatment, suspension), and answers the listing, suspension and
// special-treatment checks built on them and on the reference data.
//
// Price modes: 0 no adjustment; 1 divide (walking from the newest bar back, each ex-rights event
// scales every older price down by its factor); 2 multiply (walking from the oldest bar forward,
// each event from the one in force at the start of the range on scales every later price up).
//
// Flag maps: an entry (date D, flag v) states the symbol's condition from D on until the next
// entry; the entry in force on a date E is the one with the greatest date not after E.
//
// Concurrency: one mutex guards the three maps; the factor lookup copies the factors out and the
// adjustment runs on the copy without the lock.
//
// Lock order: this store's mutex first, then the calendar's (MarketSessionManager); never the
// calendar's first. The checks here go further and ask the reference data and the calendar only
// after releasing this store's mutex, so the two are never held together.
//
// Created on first use in static storage and never destroyed: the back-test preparation thread may
// still adjust bars while the process exits.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/RynBar.h"
#include "records/algo/ExFactor.h"
#include "records/algo/KBar.h"
#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_Singleton.h"

namespace ryn {

class ExFactorUtil
    : public sdkzif::TC_Singleton<ExFactorUtil, sdkzif::CreateStatic, sdkzif::NeverDestroyLifetime> {
public:
    using DateFlags = std::map<int32_t, bool>;
    using SymbolDateFlags = std::map<std::string, DateFlags>;

    // ---- Loading ----

    // Adds the factors (a factor under an existing symbol and time replaces it) and replaces the
    // flag maps of every symbol named in the arguments; other symbols keep what they had.
    void setData(const std::vector<algo::ExFactor>& factors, const SymbolDateFlags& specialTreatment,
                 const SymbolDateFlags& suspension);

    // ---- Adjustment ----

    // The symbol's factors with fromMs <= exTime <= toMs, ascending, preceded by the latest factor
    // before fromMs (the one in force at the range's start) when there is one.
    std::vector<algo::ExFactor> getExFactorRange(const std::string& symbol, int64_t fromMs, int64_t toMs);

    // Adjusts bars in ascending time order; `out` receives them in the same order. Mode 0, an empty
    // input or no factor in the range copies the input; a mode other than 0, 1 or 2 with factors in
    // the range gives an empty output.
    void adjustBars(std::vector<RynBar>& out, const std::vector<RynBar>& in, int32_t priceMode);
    void adjustBars(std::vector<algo::KBar>& out, const std::vector<algo::KBar>& in, int32_t priceMode);

    // Adjusts a price series given by trade dates (a factor applies from its ex-rights date on),
    // rounding every price to 4 decimals. False, `out` untouched, for empty dates, dates and prices
    // of different lengths, or a mode other than 1 and 2; without factors `out` is the prices.
    bool processAdjusting(const std::string& symbol, const std::vector<int32_t>& dates,
                          const std::vector<double>& prices, std::vector<double>& out, int32_t mode);

    // The bar with high, low, open, close and settle rounded to 4 decimals, half away from zero.
    static RynBar roundBarPrices(const RynBar& bar);
    static algo::KBar roundBarPrices(const algo::KBar& bar);

    // ---- Checks ----

    // Listed on the date: the reference data is known, listDate is set, and the date lies within
    // [listDate, lastTradeDate] (no upper bound while lastTradeDate is 0).
    bool isListed(const std::string& symbol, int32_t date);
    // The special-treatment flag in force on the date; false without one.
    bool isST(const std::string& symbol, int32_t date);
    // Suspended on the date: unknown symbols and non-trading days are; markets that keep
    // suspension flags (session flag 1, or the stock market "CS") by the flag in force (true
    // without one); other symbols outside their listing window after lastTradeDate.
    bool isSuspend(const std::string& symbol, int32_t date);
    // The last trading day, on or before an entry's date, that the symbol traded before the
    // suspension in force on the date; 0 when there is none.
    int32_t getLastUnsuspendedDate(const std::string& symbol, int32_t date);

private:
    friend class sdkzif::CreateStatic<ExFactorUtil>;
    ExFactorUtil() = default;
    ~ExFactorUtil() override;

    // What the suspension flags of a symbol say on a date: with IN_FORCE, the flag of the entry in
    // force and the date of the nearest entry, that one or an earlier one, whose flag is false
    // (0 when every one up to it is true).
    enum class SuspensionState { NO_ENTRIES, BEFORE_FIRST_ENTRY, IN_FORCE };
    SuspensionState suspensionOn(const std::string& symbol, int32_t date, bool& suspended,
                                 int32_t& lastUnsuspendedEntryDate);

    template <typename Bar>
    void adjustBarList(std::vector<Bar>& out, const std::vector<Bar>& in, int32_t priceMode);

    std::mutex mutex_;  // guards the three maps
    std::unordered_map<std::string, DateFlags> _specialTreatmentFlags;
    std::unordered_map<std::string, DateFlags> _suspensionFlags;
    std::unordered_map<std::string, std::map<int64_t, algo::ExFactor>> _exFactors;
};

}  // namespace ryn
