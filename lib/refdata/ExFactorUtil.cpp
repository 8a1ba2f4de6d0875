// The ex-rights store's loading, factor lookup and price adjustment.
#include "refdata/ExFactorUtil.h"

#include <cmath>
#include <iterator>

#include "common/DateFormat.h"
#include "common/DateUtil.h"
#include "common/DoubleCompare.h"
#include "common/TimeUnits.h"
#include "util/FloorDivision.h"
#include "util/TC_TimeUtil.h"
#include "util/TC_Util.h"

namespace ryn {

namespace {

// Price modes 1 and 2 as the header defines them; mode 0 returns before either adjuster runs.
const int32_t kDivideMode = 1;
const int32_t kMultiplyMode = 2;
const double kPriceScale = 10000.0;
// A bar whose own previous close exceeds its adjusted close by more than this ratio has already
// gone ex-rights: its previous-day prices take the pending factor too.
const double kExRightsGapRatio = 1.102;

// Rounds to 4 decimals, half away from zero.
double roundPrice(double price) { return std::round(price * kPriceScale) / kPriceScale; }

// The local calendar date (yyyymmdd) of a factor's ex-rights time, remembered for the last time
// asked, since consecutive bars mostly ask for the same factor.
class ExRightsDate {
public:
    int32_t of(int64_t exTimeMs) {
        // Converts again only when the time changes; the first call always converts because known_
        // starts false.
        if (!known_ || exTimeMs != timeMs_) {
            timeMs_ = exTimeMs;
            date_ = sdkzif::TC_Util::toInt(DateUtil::msToDateStr(exTimeMs));
            known_ = true;
        }
        return date_;
    }

private:
    bool known_ = false;
    int64_t timeMs_ = 0;
    int32_t date_ = 0;
};

template <typename Bar>
Bar roundedBarPrices(Bar bar) {
    bar.high = roundPrice(bar.high);
    bar.low = roundPrice(bar.low);
    bar.open = roundPrice(bar.open);
    bar.close = roundPrice(bar.close);
    bar.settle = roundPrice(bar.settle);
    return bar;
}

template <typename Bar>
void scaleBarPrices(Bar& bar, double multiplier) {
    bar.high *= multiplier;
    bar.low *= multiplier;
    bar.open *= multiplier;
    bar.close *= multiplier;
    bar.settle *= multiplier;
}

// Mode 1: from the newest bar back, each bar ending before the pending factor's time takes that
// factor into the divisor (one factor per bar).
template <typename Bar>
std::vector<Bar> divideOlderPrices(const std::vector<Bar>& in, const std::vector<algo::ExFactor>& factors) {
    std::vector<Bar> adjusted;
    adjusted.reserve(in.size());
    ExRightsDate exRightsDate;
    double divisor = 1.0;
    // Starts at the newest factor. The caller passes a non-empty, ascending list, so size() - 1
    // does not wrap.
    size_t pending = factors.size() - 1;
    bool done = false;
    for (auto bar = in.rbegin(); bar != in.rend(); ++bar) {
        const algo::ExFactor& factor = factors[pending];
        const int64_t exTime = factor.exTime;
        // A bar takes at most one factor. Once the oldest factor has been taken, done stops any
        // further step.
        if (bar->timeStop < exTime && !done) {
            // A zero factor is skipped, since dividing by a zero divisor would turn every older
            // price infinite.
            if (!isZero(factor.adjustFactor)) divisor *= factor.adjustFactor;
            if (pending > 0) {
                --pending;
            } else {
                done = true;
            }
        }
        Bar result = *bar;
        result.high = bar->high / divisor;
        result.low = bar->low / divisor;
        result.open = bar->open / divisor;
        result.close = bar->close / divisor;
        result.settle = bar->settle / divisor;

        // exRightsDay comes from the factor examined before this bar's step, while nextFactor is
        // read from factors[pending] after the step.
        const int32_t exRightsDay = exRightsDate.of(exTime);
        const double nextFactor = factors[pending].adjustFactor;
        // For example, with preClose 11.2 and an adjusted close of 10.0, 11.2 exceeds 11.02, so on
        // or after the ex-rights date the previous-day prices are divided by nextFactor too.
        const bool takesPendingFactor =
            bar->tradeDate == exRightsDay ||
            (bar->preClose > result.close * kExRightsGapRatio && bar->tradeDate >= exRightsDay);
        const double previousDayDivisor =
            takesPendingFactor && !isZero(nextFactor) ? divisor * nextFactor : divisor;
        result.preClose = bar->preClose / previousDayDivisor;
        result.preSettle = bar->preSettle / previousDayDivisor;
        adjusted.push_back(roundedBarPrices(result));
    }
    // The bars were built newest first, so reversing restores the input's ascending order.
    return std::vector<Bar>(adjusted.rbegin(), adjusted.rend());
}

// Mode 2: from the oldest bar on, each bar ending at or after the pending factor's time takes that
// factor into the multiplier (one factor per bar); previous-day prices are scaled but not rounded.
template <typename Bar>
std::vector<Bar> multiplyLaterPrices(const std::vector<Bar>& in, const std::vector<algo::ExFactor>& factors) {
    std::vector<Bar> adjusted;
    adjusted.reserve(in.size());
    double multiplier = 1.0;
    size_t pending = 0;
    bool done = false;
    for (const Bar& bar : in) {
        // pending starts at the first factor, which is the one in force at the range's start when
        // one precedes it, so the first bar at or after that factor's time takes it.
        const algo::ExFactor& factor = factors[pending];
        if (bar.timeStop >= factor.exTime && !done) {
            if (!isZero(factor.adjustFactor)) multiplier *= factor.adjustFactor;
            // Steps forward at most one factor per bar. After the newest factor, done stops
            // further steps.
            if (pending + 1 < factors.size()) {
                ++pending;
            } else {
                done = true;
            }
        }
        Bar result = bar;
        scaleBarPrices(result, multiplier);
        // Previous-day prices take the same multiplier as the bar, with no extra pending factor as
        // in mode 1.
        result.preClose = bar.preClose * multiplier;
        result.preSettle = bar.preSettle * multiplier;
        adjusted.push_back(roundedBarPrices(result));
    }
    return adjusted;
}

// The yyyymmdd of a factor's ex-rights time, by the calendar date of its whole seconds.
int32_t exRightsDayOf(const algo::ExFactor& factor) {
    // floorDiv rounds toward negative infinity, so -1 ms lands in second -1 rather than 0 and a
    // time before the epoch gets the earlier date.
    return sdkzif::TC_Util::toInt(
        sdkzif::TC_TimeUtil::formatTime(sdkzif::floorDiv(factor.exTime, kMsPerSecond), DATE_FORMAT_DAY));
}

}  // namespace

ExFactorUtil::~ExFactorUtil() {
    std::lock_guard<std::mutex> lock(mutex_);
    _specialTreatmentFlags.clear();
    _suspensionFlags.clear();
    _exFactors.clear();
}

void ExFactorUtil::setData(const std::vector<algo::ExFactor>& factors, const SymbolDateFlags& specialTreatment,
                           const SymbolDateFlags& suspension) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keys the factors by symbol, then exTime, so a repeated pair overwrites its entry and each
    // symbol's factors stay sorted by time for the range lookup.
    for (const algo::ExFactor& factor : factors) _exFactors[factor.symbol][factor.exTime] = factor;
    for (const auto& symbolFlags : specialTreatment) _specialTreatmentFlags[symbolFlags.first] = symbolFlags.second;
    for (const auto& symbolFlags : suspension) _suspensionFlags[symbolFlags.first] = symbolFlags.second;
}

std::vector<algo::ExFactor> ExFactorUtil::getExFactorRange(const std::string& symbol, int64_t fromMs,
                                                           int64_t toMs) {
    std::vector<algo::ExFactor> range;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto symbolFactors = _exFactors.find(symbol);
    if (symbolFactors == _exFactors.end()) return range;
    const std::map<int64_t, algo::ExFactor>& byTime = symbolFactors->second;
    // lower_bound gives the first factor at or after fromMs, and the one just before it is in
    // force at fromMs. For example, factors at 100, 200 and 300 with the range [150, 250] give 100
    // and 200.
    const auto first = byTime.lower_bound(fromMs);
    if (first != byTime.begin()) range.push_back(std::prev(first)->second);
    // The map is ascending, so the loop stops at the first factor past toMs.
    for (auto factor = first; factor != byTime.end() && factor->first <= toMs; ++factor) {
        range.push_back(factor->second);
    }
    return range;
}

template <typename Bar>
void ExFactorUtil::adjustBarList(std::vector<Bar>& out, const std::vector<Bar>& in, int32_t priceMode) {
    // Returns before the lookup, which needs in.front() and in.back() of a non-empty input.
    if (in.empty() || priceMode == 0) {
        out = in;
        return;
    }
    const std::vector<algo::ExFactor> factors =
        getExFactorRange(in.front().symbol, in.front().timeStop, in.back().timeStop);
    if (factors.empty()) {
        out = in;
    } else if (priceMode == kDivideMode) {
        out = divideOlderPrices(in, factors);
    } else if (priceMode == kMultiplyMode) {
        out = multiplyLaterPrices(in, factors);
    } else {
        out.clear();
    }
}

void ExFactorUtil::adjustBars(std::vector<RynBar>& out, const std::vector<RynBar>& in, int32_t priceMode) {
    adjustBarList(out, in, priceMode);
}

void ExFactorUtil::adjustBars(std::vector<algo::KBar>& out, const std::vector<algo::KBar>& in,
                              int32_t priceMode) {
    adjustBarList(out, in, priceMode);
}

bool ExFactorUtil::processAdjusting(const std::string& symbol, const std::vector<int32_t>& dates,
                                    const std::vector<double>& prices, std::vector<double>& out, int32_t mode) {
    if (dates.empty() || dates.size() != prices.size()) return false;
    if (mode != kDivideMode && mode != kMultiplyMode) return false;
    // The dates become times only to select the factors. The loops below compare each date against
    // a factor's ex-rights day.
    const int64_t fromMs = DateUtil::dateStrToMs(std::to_string(dates.front()));
    const int64_t toMs = DateUtil::dateStrToMs(std::to_string(dates.back()));
    const std::vector<algo::ExFactor> factors = getExFactorRange(symbol, fromMs, toMs);
    if (factors.empty()) {
        out = prices;
        return true;
    }
    const size_t count = prices.size();
    std::vector<double> adjusted(count);
    double ratio = 1.0;
    bool done = false;
    if (mode == kDivideMode) {
        size_t pending = factors.size() - 1;
        // Counting with i-- > 0 walks from count - 1 down to 0 without the unsigned index
        // wrapping.
        for (size_t i = count; i-- > 0;) {
            const algo::ExFactor& factor = factors[pending];
            // Only a date before the factor's ex-rights day takes the factor; the ex-rights day
            // itself does not.
            if (dates[i] < exRightsDayOf(factor) && !done) {
                if (!isZero(factor.adjustFactor)) ratio *= factor.adjustFactor;
                if (pending > 0) {
                    --pending;
                } else {
                    done = true;
                }
            }
            // Divides the scaled price before rounding, e.g. price 10.0 with ratio 2 gives
            // round(100000 / 2) / 10000 = 5.0.
            adjusted[i] = std::round(prices[i] * kPriceScale / ratio) / kPriceScale;
        }
    } else {
        size_t pending = 0;
        for (size_t i = 0; i < count; ++i) {
            const algo::ExFactor& factor = factors[pending];
            // A date from the ex-rights day on takes the factor.
            if (dates[i] >= exRightsDayOf(factor) && !done) {
                if (!isZero(factor.adjustFactor)) ratio *= factor.adjustFactor;
                if (pending + 1 < factors.size()) {
                    ++pending;
                } else {
                    done = true;
                }
            }
            adjusted[i] = std::round(prices[i] * kPriceScale * ratio) / kPriceScale;
        }
    }
    // The result replaces out only here, so every early false return leaves out untouched.
    out.swap(adjusted);
    return true;
}

RynBar ExFactorUtil::roundBarPrices(const RynBar& bar) { return roundedBarPrices(bar); }

algo::KBar ExFactorUtil::roundBarPrices(const algo::KBar& bar) { return roundedBarPrices(bar); }

}  // namespace ryn
