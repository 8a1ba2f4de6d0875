// The market and account state store: latest quotes and bars, accounts, overall positions, the
// strategy's run state and symbol positions. Setters store each record as received and as its
// value record; getters hand out copies made under the lock. A lookup that finds nothing logs an
// ERROR line beginning with the strategy id and returns an empty record, unless it throws.
#include <algorithm>

#include "common/DoubleCompare.h"
#include "common/StrategyException.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/ConfiguredStrategyId.h"
#include "strategy/data/DataManager.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// The value of the lowest key of a non-empty ordered map.
template <typename Value>
const Value& lowestEntry(const std::map<std::string, Value>& byTradeAccount) {
    // Requires a non-empty map, because begin() of an empty map must not be dereferenced; every
    // caller checks emptiness first. With keys "acc2" and "acc1" the value of "acc1" is returned,
    // since std::string keys sort ascending.
    return byTradeAccount.begin()->second;
}

}  // namespace

// ---------------------------------------------------------------- quotes and bars

void DataManager::setQuote(const algo::Quote& quote) {
    // The conversion runs before the lock is taken, so the market mutex is held only while the two
    // maps are written.
    RynQuote converted = toRynQuote(quote);
    std::lock_guard<std::mutex> lock(_marketMutex);
    // Both maps are keyed by symbol, so a later quote for the same symbol replaces the earlier
    // record in each.
    _quotes[quote.symbol] = quote;
    _rynQuotes[quote.symbol] = std::move(converted);
}

void DataManager::setBar(const algo::KBar& bar) {
    // Same pattern as setQuote: convert outside the lock, then replace both records of the symbol.
    RynBar converted = toRynBar(bar);
    std::lock_guard<std::mutex> lock(_marketMutex);
    _bars[bar.symbol] = bar;
    _rynBars[bar.symbol] = std::move(converted);
}

RynBar DataManager::getRynBar(const std::string& symbol) const {
    {
        // The inner scope releases the lock before the miss is logged, so logging never blocks
        // other market readers.
        std::lock_guard<std::mutex> lock(_marketMutex);
        const auto found = _rynBars.find(symbol);
        if (found != _rynBars.end()) return found->second;
    }
    KLOG_ERROR(configuredStrategyId() << " instrument bar not found! symbol=" << symbol);
    return RynBar();
}

// ---------------------------------------------------------------- accounts

void DataManager::setAccount(const algo::Account& account) {
    // The public setter takes the lock; setStrategyInitInfo calls the Locked helper directly
    // because it already holds the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(_positionMutex);
    setAccountLocked(account);
}

// Caller must hold _positionMutex. The market map keeps one account per market, so a second
// account of the same market replaces the first for every market-based lookup.
void DataManager::setAccountLocked(const algo::Account& account) {
    _accounts[account.id] = account;
    _rynAccounts[account.id] = toRynAccount(account);
    _marketAccounts[account.market] = account;
}

// Unlike the other lookups, a miss here throws instead of returning an empty value; the symbol is
// used only in the log line.
std::string DataManager::accountIdOfMarket(const std::string& tradeMarket, const std::string& symbol) const {
    {
        std::lock_guard<std::mutex> lock(_positionMutex);
        const auto found = _marketAccounts.find(tradeMarket);
        if (found != _marketAccounts.end()) return found->second.id;
    }
    KLOG_ERROR(configuredStrategyId() << "symbol account not found! symbol=" << symbol);
    throw StrategyException("symbol account not found! symbol");
}

std::string DataManager::getAccountId(const std::string& symbol) const {
    return accountIdOfMarket(checkTradeSymbol(symbol).tradeMarket, symbol);
}

// Caller must hold _positionMutex; this is why the miss is logged while the lock is still held.
RynAccount DataManager::rynAccountOfIdLocked(const std::string& accountId) const {
    const auto found = _rynAccounts.find(accountId);
    if (found != _rynAccounts.end()) return found->second;
    KLOG_ERROR(configuredStrategyId() << " instrument account confusion! accoutid=" << accountId);
    return RynAccount();
}

// Two steps under one lock: market to account id, then id to converted record. Both maps are
// written together in setAccountLocked; if the id is still missing, the result is an empty record,
// not an exception.
RynAccount DataManager::getRynAccountByMarket(const std::string& market) const {
    {
        std::lock_guard<std::mutex> lock(_positionMutex);
        const auto found = _marketAccounts.find(market);
        if (found != _marketAccounts.end()) return rynAccountOfIdLocked(found->second.id);
    }
    KLOG_ERROR(configuredStrategyId() << "market account not found! market=" << market);
    throw StrategyException("market account not found! market" + market);
}

// getAccountId takes _positionMutex itself, so it must run before this lock; taking the
// non-recursive mutex first would deadlock. An account update can still land between the two
// locks.
RynAccount DataManager::getRynAccountBySymbol(const std::string& symbol) const {
    const std::string accountId = getAccountId(symbol);
    std::lock_guard<std::mutex> lock(_positionMutex);
    return rynAccountOfIdLocked(accountId);
}

// ---------------------------------------------------------------- overall positions

void DataManager::setOverallPosition(const algo::OverallPosition& position) {
    std::lock_guard<std::mutex> lock(_positionMutex);
    setOverallPositionLocked(position);
}

void DataManager::setOverallPositionLocked(const algo::OverallPosition& position) {
    // Two levels, symbol then trade account; the same pair replaces its earlier record in both
    // maps.
    _overallPositions[position.symbol][position.tradeAccount] = position;
    _rynOverallPositions[position.symbol][position.tradeAccount] = toRynOverallPosition(position);
}

// An empty tradeAccount selects the lowest trade account of the symbol. For example, with "acc1"
// and "acc2" stored, "" returns acc1's record. An unknown symbol logs without the account; an
// unmatched account logs with it.
RynOverallPosition DataManager::getRynOverallPosition(const std::string& symbol, const std::string& tradeAccount) const {
    {
        std::lock_guard<std::mutex> lock(_positionMutex);
        const auto symbolEntry = _rynOverallPositions.find(symbol);
        if (symbolEntry == _rynOverallPositions.end()) {
            KLOG_ERROR(configuredStrategyId() << " instrument overall position confusion! symbol=" << symbol);
            return RynOverallPosition();
        }
        const auto& byTradeAccount = symbolEntry->second;
        // The setter never leaves an inner map empty, but lowestEntry requires a non-empty map, so
        // the check guards it.
        if (!byTradeAccount.empty()) {
            if (tradeAccount.empty()) return lowestEntry(byTradeAccount);
            const auto found = byTradeAccount.find(tradeAccount);
            if (found != byTradeAccount.end()) return found->second;
        }
    }
    KLOG_ERROR(configuredStrategyId() << " instrument overall position confusion! symbol=" << symbol
                                      << "|tradeAccount=" << tradeAccount);
    return RynOverallPosition();
}

void DataManager::getRynOverallPositions(const OverallPositionVisitor& visitor) const {
    // The visitor (a Python callback's caller) runs without the lock.
    std::vector<RynOverallPosition> lowest;
    {
        std::lock_guard<std::mutex> lock(_positionMutex);
        lowest.reserve(_rynOverallPositions.size());
        for (const auto& entry : _rynOverallPositions) {
            if (!entry.second.empty()) lowest.push_back(lowestEntry(entry.second));
        }
    }
    for (const RynOverallPosition& position : lowest) visitor(position);
}

// ---------------------------------------------------------------- strategy information and run state

void DataManager::setStrategyInfo(const algo::StrategyInfo& info) {
    std::lock_guard<std::mutex> lock(_positionMutex);
    setStrategyInfoLocked(info);
}

void DataManager::setStrategyInfoLocked(const algo::StrategyInfo& info) {
    // The static configuration is stored before the check below. When barsRequire is empty, the
    // configuration, dynamic parameters, run and analyzer values are already replaced, but
    // _strategyPnL is not.
    StaticConfigManager::getInstance()->setStaticConf(info.staticConf);
    _dynamicParam = info.dynamicParam;
    _dynamicRun = info.dynamicRun;
    _analyzerValues.parse(info.dynamicParam.analyzerParams);
    // The exception carries code -2. Inside setStrategyInitInfo it also leaves the accounts and
    // positions of that call unset.
    if (info.staticConf.prepareData.barsRequire.empty()) throw StrategyException("Strategy no prepareData", -2);
    _strategyPnL = toRynStrategyPnL(_dynamicRun);
}

void DataManager::storeRynSymbolPositionsLocked(const std::map<std::string, algo::SymbolPositionList>& positions) {
    // Each listed symbol's long/short pair is replaced; symbols absent from the input keep their
    // previous pair.
    for (const auto& [symbol, sides] : positions) _rynSymbolPositions[symbol] = toRynSymbolPositionPair(sides);
}

void DataManager::setStrategyInitInfo(const algo::StrategyInitInfo& initInfo) {
    // One lock covers the whole initial load, so no reader sees it half applied. If
    // setStrategyInfoLocked throws, the guard still releases the mutex.
    std::lock_guard<std::mutex> lock(_positionMutex);
    setStrategyInfoLocked(initInfo.strategyInfo);
    for (const algo::Account& account : initInfo.accounts) setAccountLocked(account);
    for (const auto& bySymbol : initInfo.groupedOverallPositions) {
        // Only the innermost records are used; the grouping keys are not read.
        for (const auto& byTradeAccount : bySymbol.second) setOverallPositionLocked(byTradeAccount.second);
    }
    storeRynSymbolPositionsLocked(initInfo.strategyInfo.dynamicRun.symbolPositionList);
}

void DataManager::setStrategyDynamicRun(const algo::StrategyDynamicRun& run) {
    std::lock_guard<std::mutex> lock(_positionMutex);
    // A full replacement; dynamicInsts are then sorted ascending by symbol.
    _dynamicRun = run;
    std::sort(_dynamicRun.dynamicInsts.begin(), _dynamicRun.dynamicInsts.end(),
              [](const algo::Instrument& left, const algo::Instrument& right) { return left.symbol < right.symbol; });
    storeRynSymbolPositionsLocked(run.symbolPositionList);
    _strategyPnL = toRynStrategyPnL(run);
}

// A partial merge: only the fields copied below change, and dynamicInsts and every other field
// keep their stored values.
void DataManager::setStrategyDynamicRunEx(const algo::StrategyDynamicRun& run) {
    std::lock_guard<std::mutex> lock(_positionMutex);
    _dynamicRun.id = run.id;
    _dynamicRun.systemMsg = run.systemMsg;
    _dynamicRun.PnL = run.PnL;
    _dynamicRun.urPnL = run.urPnL;
    _dynamicRun.dailyPnL = run.dailyPnL;
    _dynamicRun.dailyUrPnL = run.dailyUrPnL;
    _dynamicRun.updateTime = run.updateTime;
    _dynamicRun.customMsg = run.customMsg;
    _dynamicRun.overallPnL = run.overallPnL;
    _dynamicRun.startTime = run.startTime;
    _dynamicRun.stopTime = run.stopTime;
    _dynamicRun.positionSnap = run.positionSnap;
    _dynamicRun.totalCommission = run.totalCommission;
    for (const auto& [symbol, sides] : run.symbolPositionList) {
        // operator[] creates an entry for a new symbol; only the two sides are overwritten, so
        // other members of an existing entry survive.
        algo::SymbolPositionList& stored = _dynamicRun.symbolPositionList[symbol];
        stored.longPosition = sides.longPosition;
        stored.shortPosition = sides.shortPosition;
    }
    storeRynSymbolPositionsLocked(run.symbolPositionList);
    // The PnL is derived from the incoming record, not from the merged _dynamicRun.
    _strategyPnL = toRynStrategyPnL(run);
}

void DataManager::setRynBackTestResult(const RynBackTestResult& result) {
    std::lock_guard<std::mutex> lock(_positionMutex);
    _backTestResult = result;
}

RynBackTestResult DataManager::getRynBackTestResult() const {
    std::lock_guard<std::mutex> lock(_positionMutex);
    return _backTestResult;
}

RynStrategyPnL DataManager::getRynStrategyPnL() const {
    std::lock_guard<std::mutex> lock(_positionMutex);
    return _strategyPnL;
}

algo::StrategyDynamicParam DataManager::getStrategyDynamicParam() const {
    std::lock_guard<std::mutex> lock(_positionMutex);
    return _dynamicParam;
}

algo::StrategyDynamicRun DataManager::getStrategyDynamicRun() const {
    std::lock_guard<std::mutex> lock(_positionMutex);
    return _dynamicRun;
}

// ---------------------------------------------------------------- symbol positions

RynSymbolPosition DataManager::getRynSymbolPosition(const std::string& symbol, int32_t side) const {
    {
        std::lock_guard<std::mutex> lock(_positionMutex);
        const auto found = _rynSymbolPositions.find(symbol);
        // LONG_SIDE selects the pair's first member; any other side value, valid or not, selects
        // the second.
        if (found != _rynSymbolPositions.end()) return side == LONG_SIDE ? found->second.first : found->second.second;
    }
    KLOG_ERROR(configuredStrategyId() << " instrument symbol position confusion! symbol=" << symbol);
    return RynSymbolPosition();
}

std::vector<RynSymbolPosition> DataManager::getRynSymbolPositions() const {
    std::lock_guard<std::mutex> lock(_positionMutex);
    std::vector<RynSymbolPosition> held;
    for (const auto& entry : _rynSymbolPositions) {
        // A side is listed only if isGreater judges its quantity above 0; the order is ascending
        // symbol, long before short.
        if (isGreater(entry.second.first.posQty, 0)) held.push_back(entry.second.first);
        if (isGreater(entry.second.second.posQty, 0)) held.push_back(entry.second.second);
    }
    return held;
}

algo::SymbolPosition DataManager::getSymbolPosition(const std::string& symbol, int32_t side) const {
    // Called only for its check: the result is discarded, and the call runs before the lock is
    // taken.
    checkTradeSymbol(symbol);
    std::lock_guard<std::mutex> lock(_positionMutex);
    // Reads the raw run record rather than the converted map that getRynSymbolPosition uses.
    const auto found = _dynamicRun.symbolPositionList.find(symbol);
    if (found != _dynamicRun.symbolPositionList.end()) {
        return side == LONG_SIDE ? found->second.longPosition : found->second.shortPosition;
    }
    algo::SymbolPosition empty;
    // A default record whose side is normalised: any value other than LONG_SIDE becomes
    // SHORT_SIDE.
    empty.positionSide = side == LONG_SIDE ? LONG_SIDE : SHORT_SIDE;
    return empty;
}

bool DataManager::hasLongPosition(const std::string& symbol) const {
    checkSymbol(symbol);
    std::lock_guard<std::mutex> lock(_positionMutex);
    const auto found = _dynamicRun.symbolPositionList.find(symbol);
    return found != _dynamicRun.symbolPositionList.end() && isGreater(found->second.longPosition.posQty, 0);
}

std::vector<std::string> DataManager::getPositionSymbols() const {
    std::lock_guard<std::mutex> lock(_positionMutex);
    std::vector<std::string> held;
    for (const auto& [symbol, sides] : _dynamicRun.symbolPositionList) {
        // A symbol is listed when either side is positive; the result is in ascending symbol order
        // and free of duplicates.
        if (isGreater(sides.longPosition.posQty, 0) || isGreater(sides.shortPosition.posQty, 0)) held.push_back(symbol);
    }
    return held;
}

}  // namespace ryn
