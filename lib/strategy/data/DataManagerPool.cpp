// The strategies' symbol pools: the views the data preparation needs.
#include <set>

#include "common/ENO.h"
#include "common/StrategyException.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "util/TC_Logger.h"

namespace ryn {

std::map<std::string, std::vector<std::string>> DataManager::tradingCodesOf(const std::vector<std::string>& symbolSets,
                                                                             int32_t, bool) {
    // No set is known before the data-host client delivers the base data.
    if (!symbolSets.empty()) {
        throw StrategyException("continuous contract or constituent stocks not exist: '" + symbolSets.front() + "'");
    }
    return {};
}

std::vector<std::string> DataManager::historyPoolInOrderMet() {
    const auto config = StaticConfigManager::getInstance();
    std::vector<std::string> symbols;
    config->visitSymbols([&](const std::string&, const std::vector<std::string>& list) {
        symbols.insert(symbols.end(), list.begin(), list.end());
    });
    std::vector<std::string> symbolSets;
    config->visitSymbolSets([&](const std::string&, const std::vector<std::string>& list) {
        symbolSets.insert(symbolSets.end(), list.begin(), list.end());
    });
    for (const auto& entry : tradingCodesOf(symbolSets, 0, true)) {
        symbols.insert(symbols.end(), entry.second.begin(), entry.second.end());
    }
    return symbols;
}

std::vector<std::string> DataManager::getHistoryAllSymbolPool() {
    const std::vector<std::string> met = historyPoolInOrderMet();
    const std::set<std::string> unique(met.begin(), met.end());
    return std::vector<std::string>(unique.begin(), unique.end());
}

std::unordered_map<std::string, std::vector<std::string>> DataManager::getHistoryAllSymbolPoolByTradeMarket() {
    std::unordered_map<std::string, std::vector<std::string>> byMarket;
    std::set<std::string> grouped;
    for (const std::string& symbol : historyPoolInOrderMet()) {
        if (!grouped.insert(symbol).second) continue;
        algo::RefData refData;
        const int code = RefDataManager::getInstance()->getRefData(symbol, refData);
        if (code != ENO_SUCC) {
            KLOG_ERROR("getRefData failed|" << symbol << "|" << code);
            continue;
        }
        byMarket[refData.tradeMarket].push_back(symbol);
    }
    return byMarket;
}

std::vector<std::string> DataManager::getAllPoolSymbols() { return getHistoryAllSymbolPool(); }

std::vector<std::string> DataManager::getPoolTradeMarkets() {
    std::vector<std::string> markets;
    for (const auto& entry : getHistoryAllSymbolPoolByTradeMarket()) markets.push_back(entry.first);
    return markets;
}

}  // namespace ryn
