// The ApiBase functions a running strategy calls: each converts its Python arguments, calls one
// operation of the engine, the data manager or the clock, and converts the result.
#include "wrapper_python/StrategyInterfaceFunctions.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

#include "common/Clock.h"
#include "common/StrategyException.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/SignalProxy.h"
#include "strategy/store/KBarKey.h"
#include "wrapper_python/EngineAccess.h"
#include "wrapper_python/GilGuards.h"
#include "wrapper_python/PyArgs.h"
#include "wrapper_python/PyDictForms.h"
#include "wrapper_python/TimeSpanResult.h"

namespace API2Py {

namespace bp = boost::python;

namespace {

// The data manager of the moment, held only for the call.
std::shared_ptr<ryn::DataManager> dataManager() { return ryn::DataManager::getInstance(); }

// (span, count) of each element: an ETimeSpan value and an int.
std::vector<std::pair<int32_t, int32_t>> barRequirements(const bp::list& bars) {
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (bp::ssize_t index = 0; index < bp::len(bars); ++index) {
        const bp::object element = bars[index];
        const ryn::RYN_BAR_TIMESPAN span = bp::extract<ryn::RYN_BAR_TIMESPAN>(element[0]);
        spans.emplace_back(static_cast<int32_t>(span), bp::extract<int32_t>(element[1])());
    }
    return spans;
}

}  // namespace

// The analyzer's symbols and its sets' members at the engine's current trade date.
std::vector<std::string> getSymbolPool(const std::string& analyzerName) {
    return dataManager()->getSymbolPool(analyzerName, engine()->getTradeDate());
}

// The data manager's focus set is replaced first; the engine then checks the focus limit and
// tells the strategy server, so a refusal there leaves the new set stored.
void setFocusSymbols(const std::string& analyzerName, const bp::list& symbols) {
    const std::set<std::string> focus = textSet(symbols);
    dataManager()->setFocusSymbols(analyzerName, focus);
    engine()->setFocusSymbol(analyzerName, focus);
}
int32_t getTradeDate() { return engine()->getTradeDate(); }
// Periods beyond the engine's 32-bit signed range are kept at its largest value.
void setTimerCycle(const std::string& analyzerName, uint32_t periodMs) {
    const uint32_t largest = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    engine()->setTimerCycle(analyzerName, static_cast<int32_t>(std::min(periodMs, largest)));
}

// Python passes groupOnly before groupMode; the engine takes them the other way round.
void setGroupMode(const std::string& analyzerName, uint32_t timeoutMs, bool groupOnly, bool groupMode) {
    engine()->setGroupMode(analyzerName, timeoutMs, groupMode, groupOnly);
}

std::string getConfPath() { return ryn::StaticConfigManager::getInstance()->getConfPath(); }

bool isBackTest() { return ryn::StrategyProxy::isBackTest(); }
bool isTradingNow(const std::string& symbol) { return engine()->isTradingNow(symbol); }
void sendCustomMsg(const std::string& text) {
    engine()->sendCustomMsg(text, ryn::StrategyProxy::CUSTOM_MESSAGE_NOTICE);
}

std::string targetPosition(const std::string& symbol, double qty, double price, int32_t side, int32_t tif,
                           const std::string& remark, const std::string& strategyName, int32_t orderFlag) {
    return engine()->targetPosition(symbol, qty, price, side, tif, remark, strategyName, orderFlag);
}

void targetPositionAlgo(const std::string& unused, const std::string& algorithm, const std::string& symbol, double qty,
                        ryn::RynPositionSide side) {
    engine()->targetPositionAlgo(unused, algorithm, symbol, qty, static_cast<int32_t>(side));
}

std::string targetPercent(const std::string& symbol, double percent, double price, int32_t side, int32_t tif,
                          const std::string& remark, const std::string& strategyName) {
    return engine()->targetPercent(symbol, percent, price, side, tif, remark, strategyName);
}

void cancelOrder(const std::string& symbol, ryn::RynPositionSide side, const std::string& remark,
                 const std::string& strategyName) {
    engine()->cancelOrder(symbol, static_cast<int32_t>(side), remark, strategyName);
}

ryn::RynBar getBar(const std::string& symbol) { return dataManager()->getRynBar(symbol); }

// The cache is read without the interpreter lock; the Python objects are made after.
std::vector<ryn::RynBar> getBarsHistory(const std::string& symbol, int32_t spanSeconds, int32_t count,
                                        int32_t priceMode, int32_t skipFill) {
    const std::shared_ptr<ryn::StrategyProxyPython> current = engine();
    GilReleased released;
    return current->getBarsHistory(symbol, spanSeconds, count, priceMode, skipFill);
}

bp::list getBarsHistoryDF(const std::string& symbol, int32_t spanSeconds, int32_t count, int32_t priceMode,
                          int32_t skipFill) {
    const std::shared_ptr<ryn::StrategyProxyPython> current = engine();
    std::vector<algo::KBar> delivered;
    int32_t code = 0;
    {
        GilReleased released;
        code = current->getBarsHistory(
            symbol, spanSeconds, count,
            [&delivered](const std::vector<algo::KBar>& bars) {
                if (!bars.empty()) delivered = bars;
            },
            priceMode, skipFill);
    }
    if (code != 0) throw ryn::StrategyException("getBarsHistory fail: " + std::to_string(code));
    return barsToDictList(delivered);
}

bp::list getBarsNowDF(const bp::list& symbols) {
    const std::vector<std::string> symbolTexts = textVector(symbols);
    const std::shared_ptr<ryn::DataManager> manager = dataManager();
    bp::list bars;
    for (const std::string& symbol : symbolTexts) {
        bars.append(barToDict(manager->getRynBar(symbol)));
    }
    return bars;
}
ryn::RynStrategyPnL getStrategyPnL() { return dataManager()->getRynStrategyPnL(); }
std::vector<std::string> getPositionSymbols() { return dataManager()->getPositionSymbols(); }
std::vector<std::string> getFocusAndPositionSymbols(const std::string& analyzerName) {
    return dataManager()->getFocusAndPositionSymbols(analyzerName);
}
// The JSON library's own conversions; a value it cannot convert raises its error.
double getValueAsDouble(const std::string& analyzerName, const std::string& key) {
    return dataManager()->getAnalyzerValue(analyzerName, key).asDouble();
}

std::string getValueAsString(const std::string& analyzerName, const std::string& key) {
    return dataManager()->getAnalyzerValue(analyzerName, key).asString();
}

int64_t getValueAsLong(const std::string& analyzerName, const std::string& key) {
    return dataManager()->getAnalyzerValue(analyzerName, key).asInt64();
}

std::string printDynamicValue(const std::string& analyzerName) {
    return dataManager()->printDynamicValue(analyzerName);
}

bool isIntAnalyseValue(const std::string& analyzerName, const std::string& key) {
    return dataManager()->isIntAnalyseValue(analyzerName, key);
}

bool isDoubleAnalyseValue(const std::string& analyzerName, const std::string& key) {
    return dataManager()->isDoubleAnalyseValue(analyzerName, key);
}

bool isStringAnalyseValue(const std::string& analyzerName, const std::string& key) {
    return dataManager()->isStringAnalyseValue(analyzerName, key);
}
void setSymbolPool(const std::string& analyzerName, const bp::list& symbolSets, const bp::list& symbols) {
    const std::vector<std::string> sets = textVector(symbolSets);
    const std::vector<std::string> single = textVector(symbols);
    dataManager()->setSymbolPool(sets, single, analyzerName);
}

void setRequireBars(int32_t spanSeconds, int32_t count) {
    dataManager()->setRequireBars(spanSeconds, count);
}
void setRequireFields(const bp::list& fieldNames) {
    const std::vector<std::string> fields = textVector(fieldNames);
    dataManager()->getDataProxy().setRequireFields(fields);
}

// The analyzer's symbol lists are stored for the pool that is applied after its "onInitialize";
// the fields and bars are required at once. Every list is converted before anything is stored.
void setRequireData(const std::string& analyzerName, const bp::list& symbolSets, const bp::list& symbols,
                    const bp::list& fieldNames, const bp::list& bars) {
    const std::vector<std::string> sets = textVector(symbolSets);
    const std::vector<std::string> single = textVector(symbols);
    const std::vector<std::string> fields = textVector(fieldNames);
    const std::vector<std::pair<int32_t, int32_t>> spans = barRequirements(bars);
    const std::shared_ptr<ryn::StaticConfigManager> config = ryn::StaticConfigManager::getInstance();
    config->setSymbolSets(analyzerName, sets);
    config->setSymbols(analyzerName, single);
    const std::shared_ptr<ryn::DataManager> manager = dataManager();
    manager->getDataProxy().setRequireFields(fields);
    for (const auto& [span, count] : spans) {
        manager->setRequireBars(span, count);
    }
}
bool focusOrPositionSymbol(const std::string& analyzerName, const std::string& symbol) {
    const std::shared_ptr<ryn::DataManager> manager = dataManager();
    return manager->isFocusSymbol(analyzerName, symbol) || manager->hasLongPosition(symbol);
}

int64_t getClockNow() { return ryn::Clock::getInstance()->getNowMs(); }

ryn::RynOverallPosition getOverallPosition(const std::string& symbol) {
    return dataManager()->getRynOverallPosition(symbol, "");
}

// The positions are copied out first: no Python object is made while the store's lock is held.
bp::object getOverallPositions() {
    std::vector<ryn::RynOverallPosition> delivered;
    dataManager()->getRynOverallPositions(
        [&delivered](const ryn::RynOverallPosition& position) { delivered.push_back(position); });
    bp::list positions;
    for (const ryn::RynOverallPosition& position : delivered) {
        positions.append(position);
    }
    return std::move(positions);
}

std::vector<ryn::RynSymbolPosition> getSymbolPositions() { return dataManager()->getRynSymbolPositions(); }

ryn::RynSymbolPosition getSymbolPosition(const std::string& symbol, int32_t side) {
    return dataManager()->getRynSymbolPosition(symbol, side);
}

// A market given picks its account whatever the symbol.
ryn::RynAccount getAccount(const std::string& symbol, const std::string& market) {
    const std::shared_ptr<ryn::DataManager> manager = dataManager();
    return market.empty() ? manager->getRynAccountBySymbol(symbol) : manager->getRynAccountByMarket(market);
}
// The span of the first match interval, or 0 when none is configured (the default interval).
ryn::RYN_BAR_TIMESPAN getRsponseBarType() {
    const algo::BarInterval interval = ryn::DataManager::getMatchBarInterval();
    return timeSpanOf(ryn::KBarSpan::seconds(interval.barType, interval.interval));
}

std::string getLoginHost() { return ryn::StaticConfigManager::getInstance()->host; }

}  // namespace API2Py
