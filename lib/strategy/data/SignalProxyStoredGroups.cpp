// Reads of stored bar groups that never serve one that does not read: the day's groups decoded,
// and the one piece every read of stored groups (history, day and range bars, ticks) goes through,
// which asks the bar host, once per call, about each (symbol, day) whose group the read met
// unreadable, sharing the fetch with other readers, and reads those groups again.
#include <map>
#include <set>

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

int SignalProxy::askBarHost(StoredGroupRefetches::Call& call, int32_t tradeDate, const std::vector<std::string>& symbols,
                            std::size_t poolSize, int32_t barType, int32_t interval,
                            StoredGroupRefetches::Asker asker) {
    _refetches.ask(call, tradeDate, symbols, asker, [&](int32_t day, const std::vector<std::string>& fetched) {
        return fetchMissing(fetched, poolSize, day, barType, interval);
    });
    for (const std::string& symbol : symbols) {
        const int code = call.answer({symbol, tradeDate});
        if (code != 0) return code;
    }
    return 0;
}

int SignalProxy::repairUnreadable(StoredGroupRefetches::Call& call,
                                  const std::vector<StoredGroupRefetches::SymbolDay>& unreadable, int32_t barType,
                                  int32_t interval, StoredGroupRefetches::Asker asker) {
    std::map<int32_t, std::vector<std::string>> days;
    for (const StoredGroupRefetches::SymbolDay& pair : unreadable) {
        // Asked once in this call already: what still does not read is what the bar host has.
        if (call.asked(pair)) {
            const int code = call.answer(pair);
            KLOG_ERROR("stored kbar group still unreadable after its fetch!symbol="
                       << pair.first << "|tradeDate=" << pair.second << "|barType=" << barType
                       << "|interval=" << interval << "|ret=" << code);
            return code != 0 ? code : static_cast<int>(ENO_DATA_UNCOMPRESS_FAIL);
        }
        days[pair.second].push_back(pair.first);
    }
    for (const auto& day : days) {
        KLOG_INFO("stored kbar groups unreadable, fetched again!tradeDate=" << day.first << "|barType=" << barType
                                                                           << "|interval=" << interval
                                                                           << "|size=" << day.second.size());
        const int fetched = askBarHost(call, day.first, day.second, day.second.size(), barType, interval, asker);
        if (fetched != 0) {
            KLOG_ERROR("stored kbar group unreadable, not fetched!symbol="
                       << day.second.front() << "|size=" << day.second.size() << "|tradeDate=" << day.first
                       << "|barType=" << barType << "|interval=" << interval << "|ret=" << fetched);
            return fetched;
        }
    }
    return 0;
}

int SignalProxy::readFetchingUnreadable(const std::vector<std::string>& symbols, int32_t barType, int32_t interval,
                                        StoredGroupRefetches::Asker asker, const StoredGroupsRead& read) {
    StoredGroupRefetches::Call call(_refetches, KBarSpan::seconds(barType, interval));
    std::vector<std::string> round = symbols;
    // Every round that does not end the call asks about a pair this call had not asked about:
    // the rounds end after as many as the groups the reads meet, whatever the bar host answers.
    while (true) {
        call.beginRound();
        std::vector<StoredGroupRefetches::SymbolDay> unreadable;
        const int result = read(round, call, unreadable);
        if (result == 0 || unreadable.empty()) return result;
        const int repaired = repairUnreadable(call, unreadable, barType, interval, asker);
        if (repaired != 0) return repaired;
        // The next round reads again only what did not read; a history walk then goes on to
        // the older days.
        std::set<std::string> again;
        for (const StoredGroupRefetches::SymbolDay& pair : unreadable) again.insert(pair.first);
        round.assign(again.begin(), again.end());
    }
}

int SignalProxy::readTradeDayGroups(const std::vector<std::string>& symbols, int32_t tradeDate, int32_t barType,
                                    int32_t interval, const BarsCallback& deliver) {
    return readFetchingUnreadable(
        symbols, barType, interval, StoredGroupRefetches::Asker::query,
        [&](const std::vector<std::string>& round, StoredGroupRefetches::Call& call,
            std::vector<StoredGroupRefetches::SymbolDay>& unreadable) {
            algo::KBarList list;
            const int result = getTradeDayBars(round, tradeDate, barType, interval, list, call);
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
                    unreadable.emplace_back(symbol, tradeDate);
                }
            }
            return unreadable.empty() ? 0 : static_cast<int>(ENO_DATA_UNCOMPRESS_FAIL);
        });
}

}  // namespace ryn
