// Reads of stored bar groups that never serve one that does not read: the day's groups decoded,
// and the one piece every read of stored groups (history, day and range bars, ticks) goes through,
// which fetches again, once per call, each day whose groups the store found unreadable and reads
// those groups again.
#include "common/ENO.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/store/KBarGroupCheck.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"

namespace ryn {

bool SignalProxy::decodeStoredBars(const std::string& symbol, const std::string& blob, int32_t tradeDate,
                                   int32_t barType, int32_t interval, std::vector<algo::KBar>& bars) {
    // Read whole, bars in increasing timeStop, as in a history read: a group read in part would
    // deliver a short day, bars out of order or twice wrong closes.
    algo::KBarGroup group;
    int code = ENO_SUCC;
    const std::string fault = KBarGroupCheck::readGroup(blob, group, code);
    if (code == ENO_DATA_UNCOMPRESS_FAIL) {
        KLOG_ERROR("kbar proxy uncompree failed!symbol=" << symbol << "|currentTradeDate=" << tradeDate
                                                         << "|barType=" << barType << "|interval=" << interval);
        return false;
    }
    if (!fault.empty()) {
        KLOG_ERROR("kbar group unreadable!symbol=" << symbol << "|currentTradeDate=" << tradeDate << "|barType="
                                                   << barType << "|interval=" << interval << "|" << fault);
        return false;
    }
    bars = std::move(group.bars);
    return true;
}

void SignalProxy::dropUnreadable(int32_t tradeDate, int32_t barType, int32_t interval, const std::string& symbol) {
    withStore([&](KBarProxy& store) {
        store.dropUnreadable(tradeDate, barType, interval, symbol);
        return 0;
    });
}

std::map<int32_t, std::vector<std::string>> SignalProxy::takeUnreadable(const std::vector<std::string>& symbols,
                                                                       int32_t barType, int32_t interval,
                                                                       uint64_t savesBefore, bool& savedSince) {
    std::map<int32_t, std::vector<std::string>> days;
    withStore([&](KBarProxy& store) {
        days = store.takeUnreadable(barType, interval, symbols);
        savedSince = _spanSaves[KBarSpan::seconds(barType, interval)] != savesBefore;
        return 0;
    });
    return days;
}

uint64_t SignalProxy::spanSaves(int64_t span) {
    uint64_t saves = 0;
    withStore([&](KBarProxy&) {
        saves = _spanSaves[span];
        return 0;
    });
    return saves;
}

int SignalProxy::failedFetchCode(int32_t tradeDate, int32_t barType, int32_t interval,
                                 const std::vector<std::string>& symbols) {
    return withStore([&](KBarProxy& store) {
        for (const std::string& symbol : symbols) {
            const int code = store.failedFetchCode(tradeDate, barType, interval, symbol);
            if (code != 0) return code;
        }
        return 0;
    });
}

int SignalProxy::fetchUnreadable(const StoredGroupRefetches::Days& days, int32_t barType, int32_t interval,
                                 std::set<int32_t>& fetchedDays) {
    for (const auto& day : days) {
        // A day whose fetch failed before is one the bar host could not deliver: it is not asked
        // again by every read, each waiting out every retry, but by the next day query or
        // preparation of that day.
        const int failed = failedFetchCode(day.first, barType, interval, day.second);
        if (failed != 0) {
            KLOG_ERROR("stored kbar groups unreadable, their fetch failed before!tradeDate="
                       << day.first << "|barType=" << barType << "|interval=" << interval << "|ret=" << failed);
            return failed;
        }
        // Fetched once by this call: what still does not read is what the bar host has.
        if (!fetchedDays.insert(day.first).second) continue;
        KLOG_INFO("stored kbar groups unreadable, fetched again!tradeDate=" << day.first << "|barType=" << barType
                                                                           << "|interval=" << interval
                                                                           << "|size=" << day.second.size());
        const int fetched = fetchMissing(day.second, day.second.size(), day.first, barType, interval);
        if (fetched != 0) return fetched;
    }
    return 0;
}

int SignalProxy::readFetchingUnreadable(const std::vector<std::string>& symbols, int32_t barType, int32_t interval,
                                        const StoredGroupsRead& read) {
    const int64_t span = KBarSpan::seconds(barType, interval);
    std::set<int32_t> fetchedDays;
    std::vector<std::string> round = symbols;
    while (true) {
        const uint64_t savesBefore = spanSaves(span);
        std::vector<std::string> unreadable;
        const int result = read(round, unreadable);
        if (result == 0 || unreadable.empty()) return result;
        // A save of the span since the read began may have stored a group the read met again,
        // and taken its note with it (another reader's fetch of a missing day, say).
        bool savedSinceRead = false;
        bool othersMayServe = false;
        {
            StoredGroupRefetches::Claim claim = _refetches.claim(unreadable, span, [&] {
                return takeUnreadable(unreadable, barType, interval, savesBefore, savedSinceRead);
            });
            othersMayServe = claim.othersFetching() || savedSinceRead;
            const std::size_t fetchedBefore = fetchedDays.size();
            const int fetched = fetchUnreadable(claim.toFetch(), barType, interval, fetchedDays);
            if (fetched != 0) return fetched;
            // Nothing new fetched, no other reader's fetch to read after: the groups stay unreadable.
            if (fetchedDays.size() == fetchedBefore && !othersMayServe) return result;
        }  // the claimed days are no longer in flight
        // Another reader may have taken the note of a group this read met: its fetch serves this
        // read once it has ended.
        if (othersMayServe) _refetches.waitForOthers(unreadable, span);
        // The next round reads again only what did not read; a history walk then goes on to
        // the older days, each unreadable one fetched once.
        round = std::move(unreadable);
    }
}

int SignalProxy::readTradeDayGroups(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                                    int32_t interval, const BarsCallback& deliver) {
    return readFetchingUnreadable(
        symbols, barType, interval,
        [&](const std::vector<std::string>& round, std::vector<std::string>& unreadable) {
            algo::KBarList list;
            const int result = getTradeDayBars(round, tradeDate, barType, interval, list);
            if (result != 0) return result;
            if (list.binBufKey.size() != list.binBuf.size()) {
                KLOG_ERROR("save bargroup binBuf not match!binBuf size="
                           << list.binBuf.size() << "|binBufKey size=" << list.binBufKey.size());
                return static_cast<int>(ENO_DATA_UNCOMPRESS_FAIL);
            }
            // Each group goes to the caller as it is decoded, so that no more than one decoded
            // group of the day is held at a time.
            for (std::size_t index = 0; index < list.binBuf.size(); ++index) {
                const std::string& symbol = list.binBufKey[index];
                std::vector<algo::KBar> bars;
                if (decodeStoredBars(symbol, list.binBuf[index], tradeDate, barType, interval, bars)) {
                    deliver(bars);
                } else {
                    dropUnreadable(tradeDate, barType, interval, symbol);
                    unreadable.push_back(symbol);
                }
            }
            return unreadable.empty() ? 0 : static_cast<int>(ENO_DATA_UNCOMPRESS_FAIL);
        });
}

}  // namespace ryn
