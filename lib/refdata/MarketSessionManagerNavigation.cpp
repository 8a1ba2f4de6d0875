// Trading-day navigation: next and previous trading days, ranges, the union of several markets'
// ranges and the period picks. Every walk reads a market's ordered map of trading days (date
// texts sort in date order) under the calendar's mutex and copies the texts it returns; logging
// and throwing happen after the lock is released.
#include <algorithm>
#include <iterator>
#include <limits>
#include <set>

#include "common/DateFormat.h"
#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/StrategyException.h"
#include "refdata/MarketSessionManager.h"
#include "util/TC_Logger.h"
#include "util/TC_TimeUtil.h"
#include "util/TC_Util.h"

namespace ryn {

namespace {

using sdkzif::TC_Util;

// Seconds in seven days; the week pick widens its range by this much on each side.
const int64_t kSecondsPerWeek = 604800;
// A week 0 day that follows a day of this week, later in the week, is put back into the previous
// year's week 52.
const int32_t kLastWeekOfYear = 52;
// The date text that stands for no date.
const char* const kInvalidDateText = "0";

// Calendar days looked back per period by getPrevTradeDates.
const std::map<std::string, int64_t> kLookBackDays = {
    {"W", 7}, {"M", 31}, {"Q", 93}, {"S", 183}, {"Y", 365}};

// The check is done in int64, so a negative count is never reached. A walk driven by it then adds
// nothing, because size plus added is never below zero.
bool fewerThan(const std::vector<std::string>& out, size_t added, int32_t count) {
    return static_cast<int64_t>(out.size() + added) < static_cast<int64_t>(count);
}

// The converted dates go after whatever `out` already holds and keep the order of `days`.
void appendAsInts(const std::vector<std::string>& days, std::vector<int32_t>& out) {
    out.reserve(out.size() + days.size());
    for (const std::string& day : days) out.push_back(TC_Util::toInt(day));
}

// Groups of trading days keyed by year x 100 + period number, ascending.
using PeriodGroups = std::map<int64_t, std::vector<std::string>>;

// Weeks begin on Monday (week 0 holds the days before the year's first Monday). A week 0 day that
// follows, later in the week, a day of week 52 continues that week of the previous year.
PeriodGroups groupByWeek(const std::vector<std::string>& days) {
    PeriodGroups groups;
    int32_t previousWeek = 0;
    int32_t previousWeekday = 0;
    for (const std::string& day : days) {
        int64_t week = DateUtil::getPeriodIndex(day, "W");
        int64_t year = DateUtil::getYear(day);
        const int32_t weekday = DateUtil::getWeekday(day);
        // Example: a day of week 52 of 2024 followed by a later weekday with week 0 of 2025 gets
        // key 202452, not 202500. A lower or equal weekday starts a new week 0.
        if (week == 0 && previousWeek == kLastWeekOfYear && weekday > previousWeekday) {
            week = kLastWeekOfYear;
            year -= 1;
        }
        // Year x 100 + week, e.g. week 3 of 2024 gives 202403, so the map iterates groups in date
        // order.
        groups[year * 100 + week].push_back(day);
        // The adjusted week is stored, so a run of week 0 days with rising weekdays after week 52
        // all stays in week 52.
        previousWeek = static_cast<int32_t>(week);
        previousWeekday = weekday;
    }
    return groups;
}

PeriodGroups groupByPeriod(const std::vector<std::string>& days, const std::string& letter) {
    PeriodGroups groups;
    for (const std::string& day : days) {
        // The year is widened to int64 before the multiply so the key cannot overflow int32.
        const int64_t key = int64_t{DateUtil::getYear(day)} * 100 + DateUtil::getPeriodIndex(day, letter);
        groups[key].push_back(day);
    }
    return groups;
}

// From each group long enough, the index-th day (negative: counted from the end), kept when it
// lies within [begin, end].
void pickFromGroups(const PeriodGroups& groups, int32_t index, int32_t begin, int32_t end,
                    std::vector<int32_t>& out) {
    // Index 0 names no day, so nothing is picked.
    if (index == 0) return;
    const int64_t position = index > 0 ? int64_t{index} : -int64_t{index};
    for (const auto& group : groups) {
        const std::vector<std::string>& days = group.second;
        const int64_t size = static_cast<int64_t>(days.size());
        // A group shorter than |index| is skipped rather than clamped to its last day.
        if (size < position) continue;
        // Example: index 2 takes days[1], the second trading day of the period. Index -1 takes
        // days[size - 1], its last day.
        const int32_t day = TC_Util::toInt(days[static_cast<size_t>(index > 0 ? position - 1 : size - position)]);
        // Groups are built from a widened range, so a picked day may lie outside the asked range
        // and is dropped.
        if (day >= begin && day <= end) out.push_back(day);
    }
}

// Decimal text, e.g. 20240105 gives "20240105". Lookups match only when the map keys have the same
// form.
std::string dateText(int32_t date) { return std::to_string(date); }

}  // namespace

int MarketSessionManager::getNextTradingDay(const std::string& market, const std::string& date, int32_t count,
                                            std::vector<std::string>& out) {
    // A zero count returns success before any lookup, even for an unknown market.
    if (count == 0) return ENO_SUCC;
    enum class Outcome { DONE, UNKNOWN_MARKET, PAST_THE_END } outcome = Outcome::DONE;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto days = _marketTradingDays.find(market);
        if (days == _marketTradingDays.end()) {
            outcome = Outcome::UNKNOWN_MARKET;
        } else {
            // lower_bound gives the first day not before `date`. A date after the calendar's last
            // day fails, while a date equal to the last day succeeds with nothing added.
            auto day = days->second.lower_bound(date);
            if (day == days->second.end()) {
                outcome = Outcome::PAST_THE_END;
            } else {
                // When `date` is itself a trading day it is skipped, so only strictly later days
                // are returned.
                if (day->first == date) ++day;
                // The limit counts entries already in `out`, so a non-empty `out` gets fewer new
                // days. Each appended text is the entry's stored date, not its key.
                for (; day != days->second.end() && fewerThan(out, 0, count); ++day) {
                    out.push_back(day->second.date);
                }
            }
        }
    }
    // Outcomes are logged only here, after the lock is released.
    if (outcome == Outcome::UNKNOWN_MARKET) {
        KLOG_ERROR("cannot find market: " << market << " tradingDay");
        return ENO_FAIL;
    }
    if (outcome == Outcome::PAST_THE_END) {
        KLOG_ERROR("market: " << market << " tradingDay error:" << date);
        return ENO_FAIL;
    }
    return ENO_SUCC;
}

int32_t MarketSessionManager::getNextTradingDay(const std::string& market, int32_t date) {
    std::vector<std::string> days;
    // Returns 0 both on failure and when no later trading day was found.
    if (getNextTradingDay(market, dateText(date), 1, days) != ENO_SUCC || days.empty()) return 0;
    return TC_Util::toInt(days.front());
}

int MarketSessionManager::getPrevTradingDay(const std::string& market, const std::string& date, int32_t count,
                                            std::vector<std::string>& out) {
    if (count == 0) return ENO_SUCC;
    enum class Outcome { DONE, UNKNOWN_MARKET, INVALID_DATE, PAST_THE_END } outcome = Outcome::DONE;
    std::vector<std::string> found;  // newest first
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto days = _marketTradingDays.find(market);
        if (days == _marketTradingDays.end()) {
            outcome = Outcome::UNKNOWN_MARKET;
        } else if (date == kInvalidDateText) {
            outcome = Outcome::INVALID_DATE;
        } else {
            // As in the forward walk, a date past the calendar's last day fails even though
            // earlier days exist.
            auto day = days->second.lower_bound(date);
            if (day == days->second.end()) {
                outcome = Outcome::PAST_THE_END;
            } else {
                // The walk steps back from the first day not before `date`, so `date` itself is
                // excluded. It stops at the calendar's first day, and the limit counts both `out`
                // and the days found so far.
                while (day != days->second.begin() && fewerThan(out, found.size(), count)) {
                    --day;
                    found.push_back(day->second.date);
                }
            }
        }
    }
    switch (outcome) {
        case Outcome::UNKNOWN_MARKET:
            KLOG_ERROR("cannot find market: " << market << " tradingDay");
            return ENO_FAIL;
        case Outcome::INVALID_DATE:
            KLOG_ERROR("invalid trade date:" << date);
            return ENO_SUCC;
        case Outcome::PAST_THE_END:
            KLOG_ERROR("market: " << market << " tradingDay error:" << date);
            return ENO_FAIL;
        case Outcome::DONE:
            break;
    }
    // Reversing puts the days oldest first, in front of any existing entries. Example: days 08,
    // 09, 10 of a month with date 10 and count 2 give found = [09, 08] and out = [08, 09].
    out.insert(out.begin(), found.rbegin(), found.rend());
    return ENO_SUCC;
}

int32_t MarketSessionManager::getPrevTradingDay(const std::string& market, int32_t date) {
    std::vector<std::string> days;
    // Returns 0 on failure, on the no-date input, or when no earlier trading day exists.
    if (getPrevTradingDay(market, dateText(date), 1, days) != ENO_SUCC || days.empty()) return 0;
    return TC_Util::toInt(days.front());
}

int MarketSessionManager::getPrevTradingDay(const std::string& market, int32_t date, int32_t count,
                                            std::vector<int32_t>& out) {
    std::vector<std::string> days;
    const int ret = getPrevTradingDay(market, dateText(date), count, days);
    // On failure `out` is left unchanged. The no-date case returns success with nothing added.
    if (ret != ENO_SUCC) return ret;
    appendAsInts(days, out);
    return ENO_SUCC;
}

int MarketSessionManager::getTradingDay(const std::string& market, const std::string& begin,
                                        const std::string& end, std::vector<std::string>& out) {
    // The texts are compared as strings, and the exception is thrown before the lock is taken.
    if (end < begin) {
        KLOG_ERROR("unvalid begin and end date: " << begin << "|" << end);
        throw StrategyException("unvalid begin and end date", ENO_MARETSESIION_UNVALID);
    }
    enum class Outcome { DONE, UNKNOWN_MARKET, EMPTY_MARKET, PAST_THE_END } outcome = Outcome::DONE;
    std::string last;
    std::vector<std::string> found;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto days = _marketTradingDays.find(market);
        if (days == _marketTradingDays.end()) {
            outcome = Outcome::UNKNOWN_MARKET;
        } else if (days->second.empty()) {
            outcome = Outcome::EMPTY_MARKET;
        } else if (days->second.rbegin()->first < end) {
            outcome = Outcome::PAST_THE_END;
            last = days->second.rbegin()->first;
        } else {
            // Both ends are inclusive. Days before `begin` are skipped by lower_bound.
            for (auto day = days->second.lower_bound(begin); day != days->second.end() && day->first <= end; ++day) {
                found.push_back(day->second.date);
            }
        }
    }
    switch (outcome) {
        case Outcome::UNKNOWN_MARKET:
            KLOG_ERROR("cannot find market: " << market << " tradingDay");
            throw StrategyException("unknown market", ENO_MARETSESIION_UNVALID);
        case Outcome::EMPTY_MARKET:
            KLOG_ERROR("market: " << market << " tradingDay empty");
            throw StrategyException("market tradingDay empty ", ENO_MARETSESIION_UNVALID);
        case Outcome::PAST_THE_END:
            KLOG_ERROR("unsupported trade date ranges, now the max trade date support " << last << "!!");
            throw StrategyException("unsupported trade date ranges, now the max trade date support only " + last +
                                    "!!");
        case Outcome::DONE:
            break;
    }
    // Days are appended only after every check has passed, so a throw leaves `out` untouched.
    out.insert(out.end(), found.begin(), found.end());
    return ENO_SUCC;
}

int MarketSessionManager::getTradingDay(const std::string& market, int32_t begin, int32_t end,
                                        std::vector<int32_t>& out) {
    std::vector<std::string> days;
    const int ret = getTradingDay(market, dateText(begin), dateText(end), days);
    // The string overload either throws or returns ENO_SUCC, so an exception passes through here
    // and `out` is not touched.
    appendAsInts(days, out);
    return ret;
}

int MarketSessionManager::getTradingDayOfMarkets(const std::vector<std::string>& markets, int32_t begin,
                                                 int32_t end, std::vector<int32_t>& out) {
    // The shared instance does the lookups, not `this`. Any market that throws aborts the whole
    // call, and `out` stays unchanged.
    MarketSessionManager* calendar = getInstance();
    std::set<int32_t> union_;
    for (const std::string& market : markets) {
        std::vector<int32_t> days;
        calendar->getTradingDay(market, begin, end, days);
        // The set removes days shared by several markets and keeps the union ascending.
        union_.insert(days.begin(), days.end());
    }
    out.insert(out.end(), union_.begin(), union_.end());
    return ENO_SUCC;
}

int MarketSessionManager::getTradeDates(const std::string& market, int32_t begin, int32_t end,
                                        const MatchPeriod& period, std::vector<int32_t>& out) {
    const std::string& letter = period.first;
    // Only ("D", 1) is a plain range. Other letters, or "D" with another number, build no groups
    // and return success with nothing added.
    if (letter == "D" && period.second == 1) return getTradingDay(market, begin, end, out);

    std::vector<std::string> days;
    PeriodGroups groups;
    if (letter == "W") {
        // Widening by a week on each side makes the weeks that straddle begin or end complete, so
        // the index counts within the whole week. A widened end past the calendar's last day makes
        // getTradingDay throw.
        const std::string widenedBegin = sdkzif::TC_TimeUtil::formatTime(
            DateUtil::dateStrToSec(dateText(begin)) - kSecondsPerWeek, DATE_FORMAT_DAY);
        const std::string widenedEnd = sdkzif::TC_TimeUtil::formatTime(
            DateUtil::dateStrToSec(dateText(end)) + kSecondsPerWeek, DATE_FORMAT_DAY);
        getTradingDay(market, widenedBegin, widenedEnd, days);
        groups = groupByWeek(days);
    } else if (letter == "M" || letter == "Q" || letter == "S" || letter == "Y") {
        // Example: begin 20240315 becomes 20240101 and end 20240620 becomes 20241231. Whole years
        // give complete months, quarters, halves and years, but a calendar ending before 31
        // December of the end year throws.
        const int32_t widenedBegin = begin / 10000 * 10000 + 101;
        const int32_t widenedEnd = end / 10000 * 10000 + 1231;
        getTradingDay(market, dateText(widenedBegin), dateText(widenedEnd), days);
        groups = groupByPeriod(days, letter);
    }
    // Picks come out ascending because groups iterate in key order. Days outside [begin, end] are
    // filtered out.
    pickFromGroups(groups, period.second, begin, end, out);
    return ENO_SUCC;
}

int MarketSessionManager::getPrevTradeDates(const std::string& market, int32_t date, uint32_t count,
                                            const MatchPeriod& period, std::vector<int32_t>& out) {
    // A zero date or zero count returns success with nothing added.
    if (count == 0 || date == 0) return ENO_SUCC;
    // The unsigned count is clamped to int32 max for the day walk.
    const int32_t walkCount =
        static_cast<int32_t>(std::min<uint32_t>(count, static_cast<uint32_t>(std::numeric_limits<int32_t>::max())));
    // With "D" the period number is ignored and the walk returns the previous `count` trading days
    // before `date`.
    if (period.first == "D") return getPrevTradingDay(market, date, walkCount, out);

    const auto lookBack = kLookBackDays.find(TC_Util::upper(period.first));
    if (lookBack == kLookBackDays.end()) return ENO_PARAM_UNVALID;
    if (date < 19700101) return ENO_PARAM_UNVALID;
    // Kept within int32 days for the date arithmetic; such a look-back reaches past any calendar.
    const int64_t backDays = std::min<int64_t>(int64_t{count} * lookBack->second, std::numeric_limits<int32_t>::max());
    const int32_t begin = DateUtil::subtractDays(date, static_cast<int32_t>(backDays));

    std::vector<int32_t> picks;
    const int ret = getTradeDates(market, begin, date, period, picks);
    if (ret != ENO_SUCC) return ret;
    // Only the last `count` picks are kept, which are the most recent, still oldest first.
    // Example: 5 picks with count 3 keep picks 3 to 5.
    const size_t taken = std::min<size_t>(picks.size(), count);
    out.insert(out.end(), picks.end() - static_cast<std::ptrdiff_t>(taken), picks.end());
    return ENO_SUCC;
}

MarketSessionManager::DayLookup MarketSessionManager::findTradingDayAfter(const std::string& market,
                                                                          const std::string& date,
                                                                          std::string& day) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto days = _marketTradingDays.find(market);
    if (days == _marketTradingDays.end()) return DayLookup::UNKNOWN_MARKET;
    // upper_bound gives the first day strictly after `date`. The key text is returned.
    const auto next = days->second.upper_bound(date);
    if (next == days->second.end()) return DayLookup::NOT_FOUND;
    day = next->first;
    return DayLookup::FOUND;
}

MarketSessionManager::DayLookup MarketSessionManager::findTradingDayBefore(const std::string& market,
                                                                           const std::string& date,
                                                                           std::string& day) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto days = _marketTradingDays.find(market);
    if (days == _marketTradingDays.end()) return DayLookup::UNKNOWN_MARKET;
    // The day returned is the last one strictly before `date`. NOT_FOUND means no day precedes it.
    const auto notBefore = days->second.lower_bound(date);
    if (notBefore == days->second.begin()) return DayLookup::NOT_FOUND;
    day = std::prev(notBefore)->first;
    return DayLookup::FOUND;
}

MarketSessionManager::DayLookup MarketSessionManager::findCalendarEnds(const std::string& market,
                                                                       std::string& first, std::string& last) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto days = _marketTradingDays.find(market);
    if (days == _marketTradingDays.end()) return DayLookup::UNKNOWN_MARKET;
    // A known market without days is NOT_FOUND, which lets callers tell it apart from an unknown
    // market.
    if (days->second.empty()) return DayLookup::NOT_FOUND;
    first = days->second.begin()->first;
    last = days->second.rbegin()->first;
    return DayLookup::FOUND;
}

// Every path throws. `pastTheEnd` only chooses between the calendar's last-day and first-day
// messages.
void MarketSessionManager::throwOutsideCalendar(const std::string& market, bool pastTheEnd) {
    std::string first;
    std::string last;
    const DayLookup ends = findCalendarEnds(market, first, last);
    if (ends == DayLookup::UNKNOWN_MARKET) {
        KLOG_ERROR("cannot find market: " << market << " tradingDay");
        throw StrategyException("unknown market", ENO_MARETSESIION_UNVALID);
    }
    if (ends == DayLookup::NOT_FOUND) {
        KLOG_ERROR("market: " << market << " tradingDay empty");
        throw StrategyException("market tradingDay empty ", ENO_MARETSESIION_UNVALID);
    }
    if (pastTheEnd) {
        KLOG_ERROR("unsupported trade date ranges, now the max trade date support " << last << "!!");
        throw StrategyException("unsupported trade date ranges, now the max trade date support only " + last + "!!");
    }
    KLOG_ERROR("unsupported trade date ranges, now the min trade date support " << first << "!!");
    throw StrategyException("unsupported trade date ranges, now the min trade date support only " + first + "!!");
}

void MarketSessionManager::checkWithinCalendar(const std::string& market, const std::string& date) {
    std::string first;
    std::string last;
    // A date equal to the calendar's last day passes. An unknown or empty market also ends in the
    // throw, with its own message.
    if (findCalendarEnds(market, first, last) != DayLookup::FOUND || last < date) {
        throwOutsideCalendar(market, true);
    }
}

}  // namespace ryn
