// Reads of stored bar groups that never serve one that does not read: the day's groups decoded,
// and the one piece every read of stored groups (history, day and range bars, ticks) goes through,
// which fetches again, once, the groups the store found unreadable and reads again.
#include <exception>

#include "common/ENO.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/store/KBarGroupCheck.h"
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
                                                                       int32_t barType, int32_t interval) {
    std::map<int32_t, std::vector<std::string>> days;
    withStore([&](KBarProxy& store) {
        days = store.takeUnreadable(barType, interval, symbols);
        return 0;
    });
    return days;
}

int SignalProxy::readFetchingUnreadable(const std::vector<std::string>& symbols, int32_t barType, int32_t interval,
                                        const std::function<int()>& read) {
    const int result = read();
    if (result == 0) return 0;
    const std::map<int32_t, std::vector<std::string>> unreadable = takeUnreadable(symbols, barType, interval);
    if (unreadable.empty()) return result;
    for (const auto& day : unreadable) {
        KLOG_INFO("stored kbar groups unreadable, fetched again!tradeDate=" << day.first << "|barType=" << barType
                                                                           << "|interval=" << interval
                                                                           << "|size=" << day.second.size());
        const int fetched = fetchMissing(day.second, day.second.size(), day.first, barType, interval);
        if (fetched != 0) return fetched;
    }
    const int again = read();
    // A group that still does not read is not fetched again by this call; the next read meets it
    // again.
    if (again != 0) takeUnreadable(symbols, barType, interval);
    return again;
}

int SignalProxy::readTradeDayGroups(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                                    int32_t interval, std::vector<std::vector<algo::KBar>>& groups) {
    return readFetchingUnreadable(symbols, barType, interval, [&] {
        groups.clear();
        algo::KBarList list;
        const int result = getTradeDayBars(symbols, tradeDate, barType, interval, list);
        if (result != 0) return result;
        if (list.binBufKey.size() != list.binBuf.size()) {
            KLOG_ERROR("save bargroup binBuf not match!binBuf size=" << list.binBuf.size()
                                                                    << "|binBufKey size=" << list.binBufKey.size());
            return static_cast<int>(ENO_DATA_UNCOMPRESS_FAIL);
        }
        int decoded = 0;
        for (std::size_t index = 0; index < list.binBuf.size(); ++index) {
            std::vector<algo::KBar> bars;
            if (decodeStoredBars(list.binBufKey[index], list.binBuf[index], tradeDate, barType, interval, bars)) {
                groups.push_back(std::move(bars));
            } else {
                dropUnreadable(tradeDate, barType, interval, list.binBufKey[index]);
                decoded = ENO_DATA_UNCOMPRESS_FAIL;
            }
        }
        return decoded;
    });
}

}  // namespace ryn
