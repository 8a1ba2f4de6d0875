// The strategies' symbol pools: their check, their registration with the strategy server, and
// the views the data preparation needs.
#include <algorithm>
#include <set>

#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "util/ConsoleLine.h"
#include "util/TC_Logger.h"
#include "util/platform/ConsoleColour.h"

namespace ryn {

namespace {

// Pre-market times from 15:00:01 to 20:59:59 prepare a futures pool after the day session and
// before the night session; any other time misses the night session's start.
constexpr int64_t kAfterDayCloseSec = 54001;
constexpr int64_t kBeforeNightOpenSec = 75599;

// Only the market name "CF" counts here. setSymbolPool also treats the "PRD" market and the
// "CF.SET" code as futures.
bool isFuturesMarket(const std::string& marketName) { return marketName == "CF"; }

// Returns each symbol once, sorted ascending.
std::vector<std::string> ascendingOnce(const std::vector<std::string>& symbols) {
    const std::set<std::string> unique(symbols.begin(), symbols.end());
    return std::vector<std::string>(unique.begin(), unique.end());
}

// The reference data of a pool entry, or the error text with the entry.
algo::RefData poolEntryRefData(const std::string& code, const std::string& failureText) {
    // A failed lookup throws with the failure text, the code and a closing quote, for example
    // "unsupport symbol !symbol: 'X'".
    algo::RefData refData;
    if (RefDataManager::getInstance()->getRefData(code, refData) != ENO_SUCC) {
        throw StrategyException(failureText + code + "'");
    }
    return refData;
}

// Switches the console to red for the warning, then restores the normal colour.
void warnNightTrading() {
    sdkzif::platform::setConsoleTextAttribute(sdkzif::platform::CONSOLE_ATTRIBUTE_RED);
    sdkzif::printConsoleLine("WARNING! future has night trading, please check your before open time setting!!!");
    sdkzif::platform::setConsoleTextAttribute(sdkzif::platform::CONSOLE_ATTRIBUTE_NORMAL);
}

// Replaces instSet and the instrument list entirely. The markets stay as they were when no list is
// passed.
void storePoolInConfiguration(const std::vector<std::string>& symbolSets, const std::vector<std::string>& symbols,
                              const std::vector<std::string>* markets) {
    StaticConfigManager::getInstance()->updateStaticConf([&](algo::StrategyStaticConf& conf) {
        conf.instSet = symbolSets;
        conf.instruments.clear();
        for (const std::string& symbol : symbols) {
            algo::Instrument instrument;
            instrument.symbol = symbol;
            conf.instruments.push_back(instrument);
        }
        if (markets != nullptr) conf.markets = *markets;
    });
}

}  // namespace

// A data session stores the pool without any checks, even an empty one. Otherwise each entry's
// reference data is looked up, and an unknown entry throws.
void DataManager::setSymbolPool(const std::vector<std::string>& symbolSets, const std::vector<std::string>& symbols,
                                const std::string&) {
    if (_dataSessionMode) {
        storePoolInConfiguration(symbolSets, symbols, nullptr);
        return;
    }
    if (symbolSets.empty() && symbols.empty()) {
        throw StrategyException("'symbols' and 'symbol_sets' can not be blank at the same time!");
    }
    bool futuresPool = false;
    for (const std::string& code : symbolSets) {
        const algo::RefData refData = poolEntryRefData(code, "unsupport symbol_sets !symbol_sets: '");
        futuresPool = futuresPool || refData.marketName == "PRD" || isFuturesMarket(refData.marketName) ||
                      code == "CF.SET";
    }
    for (const std::string& symbol : symbols) {
        futuresPool = futuresPool || isFuturesMarket(poolEntryRefData(symbol, "unsupport symbol !symbol: '").marketName);
    }
    const int64_t beforeOpenSec = getMatchBeforeOpenSec();
    // A missing pre-market time throws even in a back-test, before the back-test return below.
    if (beforeOpenSec == 0) throw StrategyException("before market open is not setting !");
    if (StaticConfigManager::getInstance()->backTest || !futuresPool) return;
    // Times inside the window pass silently. For example, 72000 (20:00:00) raises no warning,
    // while 32400 (09:00:00) does.
    if (beforeOpenSec >= kAfterDayCloseSec && beforeOpenSec <= kBeforeNightOpenSec) return;
    warnNightTrading();
}

// Gathers the sets and symbols of every analyzer, each once, and registers them with the strategy
// server. What is stored is the server's reply: its sets, symbols and markets.
void DataManager::setSymbolPoolRemote() {
    const auto config = StaticConfigManager::getInstance();
    std::set<std::string> symbolSets;
    std::set<std::string> symbols;
    config->visitSymbolSets([&](const std::string&, const std::vector<std::string>& list) {
        symbolSets.insert(list.begin(), list.end());
    });
    config->visitSymbols([&](const std::string&, const std::vector<std::string>& list) {
        symbols.insert(list.begin(), list.end());
    });
    if (symbolSets.empty() && symbols.empty()) {
        throw StrategyException("Please set right symbol pool to prepare data!");
    }
    const std::shared_ptr<StrategyEngineLink> engine = getStrategyProxy();
    if (!engine) {
        KLOG_ERROR("strategy is already expired");
        return;
    }
    algo::StrategyDataSetRsp reply;
    const int32_t code = engine->setStrategyData(symbolSets, symbols, reply);
    // A failure throws with the server's code and text, and nothing is stored.
    if (code != ENO_SUCC) throw StrategyException("set symbol pool failed!msg=" + errorCodeToMsg(code), code);
    storePoolInConfiguration(reply.instset, reply.symbols, &reply.markets);
}

// Returns the analyzer's own symbols plus its sets' members at the given date, each once and
// sorted ascending.
std::vector<std::string> DataManager::getSymbolPool(const std::string& analyzerName, int32_t date) {
    const auto config = StaticConfigManager::getInstance();
    const std::vector<std::string> symbols = config->getSymbols(analyzerName);
    std::set<std::string> pool(symbols.begin(), symbols.end());
    for (const auto& entry : tradingCodesOf(config->getSymbolSets(analyzerName), date, false)) {
        pool.insert(entry.second.begin(), entry.second.end());
    }
    return std::vector<std::string>(pool.begin(), pool.end());
}

// Wraps the data proxy's query, returning the set-to-members map by value.
std::map<std::string, std::vector<std::string>> DataManager::tradingCodesOf(const std::vector<std::string>& symbolSets,
                                                                             int32_t date, bool keepEveryCode) {
    std::map<std::string, std::vector<std::string>> members;
    _dataProxy->getTradingCodes(symbolSets, date, members, keepEveryCode);
    return members;
}

// Lists the configured symbols in visit order, then the members of every set, keeping duplicates.
// The callers below remove duplicates.
std::vector<std::string> DataManager::poolInOrderMet(bool everMember) {
    const auto config = StaticConfigManager::getInstance();
    std::vector<std::string> symbols;
    config->visitSymbols([&](const std::string&, const std::vector<std::string>& list) {
        symbols.insert(symbols.end(), list.begin(), list.end());
    });
    std::vector<std::string> symbolSets;
    config->visitSymbolSets([&](const std::string&, const std::vector<std::string>& list) {
        symbolSets.insert(symbolSets.end(), list.begin(), list.end());
    });
    // Date 0 replays every change of a set: without `everMember` what is left is its members now.
    for (const auto& entry : tradingCodesOf(symbolSets, 0, everMember)) {
        symbols.insert(symbols.end(), entry.second.begin(), entry.second.end());
    }
    return symbols;
}

// Uses every code a set has ever held, each once and sorted.
std::vector<std::string> DataManager::getHistoryAllSymbolPool() { return ascendingOnce(poolInOrderMet(true)); }

// Only the first occurrence of each symbol is grouped. Symbols without pool reference data are
// left out, and each market's list keeps the order of poolInOrderMet.
std::unordered_map<std::string, std::vector<std::string>> DataManager::getHistoryAllSymbolPoolByTradeMarket() {
    std::unordered_map<std::string, std::vector<std::string>> byMarket;
    std::set<std::string> grouped;
    for (const std::string& symbol : poolInOrderMet(true)) {
        if (!grouped.insert(symbol).second) continue;
        algo::RefData refData;
        if (_poolReferenceData.find(symbol, refData)) byMarket[refData.tradeMarket].push_back(symbol);
    }
    return byMarket;
}

// Uses the sets' members now, each once and sorted.
std::vector<std::string> DataManager::getAllPoolSymbols() { return ascendingOnce(poolInOrderMet(false)); }

std::vector<std::string> DataManager::getPreparationSymbols() {
    // Only a back-test reads dates at which a set held the codes it has left since.
    std::vector<std::string> symbols = ascendingOnce(poolInOrderMet(StaticConfigManager::getInstance()->backTest));
    // Drops every symbol that the pool reference data does not know.
    symbols.erase(std::remove_if(symbols.begin(), symbols.end(),
                                 [this](const std::string& symbol) { return !_poolReferenceData.knows(symbol); }),
                  symbols.end());
    return symbols;
}

// Returns the markets in the unordered map's iteration order, which is unspecified.
std::vector<std::string> DataManager::getPoolTradeMarkets() {
    std::vector<std::string> markets;
    for (const auto& entry : getHistoryAllSymbolPoolByTradeMarket()) markets.push_back(entry.first);
    return markets;
}

}  // namespace ryn
