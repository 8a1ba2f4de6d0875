// Analyzer parameters and focus sets, and the unions of focused and held symbols that the engine
// subscribes and trades.
#include "strategy/data/DataManager.h"

namespace ryn {

namespace {

// The set is taken by value, so the caller's set is left unchanged. The merged set then yields
// each symbol once, in ascending order. For example, {"B","A"} joined with ["A","C"] gives
// ["A","B","C"].
std::vector<std::string> joined(std::set<std::string> symbols, const std::vector<std::string>& more) {
    symbols.insert(more.begin(), more.end());
    return std::vector<std::string>(symbols.begin(), symbols.end());
}

}  // namespace

// The stored parameters and the analyzer values parsed from them are replaced together while
// _positionMutex is held. The getters below then read the parsed values.
void DataManager::setStrategyDynamicParam(const algo::StrategyDynamicParam& params) {
    std::lock_guard<std::mutex> lock(_positionMutex);
    _dynamicParam = params;
    _analyzerValues.parse(params.analyzerParams);
}

Json::Value DataManager::getAnalyzerValue(const std::string& analyzerName, const std::string& key) {
    return _analyzerValues.getValue(analyzerName, key);
}

bool DataManager::isDoubleAnalyseValue(const std::string& analyzerName, const std::string& key) {
    return _analyzerValues.isDouble(analyzerName, key);
}

bool DataManager::isIntAnalyseValue(const std::string& analyzerName, const std::string& key) {
    return _analyzerValues.isInt(analyzerName, key);
}

bool DataManager::isStringAnalyseValue(const std::string& analyzerName, const std::string& key) {
    return _analyzerValues.isString(analyzerName, key);
}

std::string DataManager::printDynamicValue(const std::string& analyzerName) {
    return _analyzerValues.print(analyzerName);
}

// Each symbol goes through checkSymbol before the analyzer's set is stored. The set is therefore
// replaced only after every check has returned.
void DataManager::setFocusSymbols(const std::string& analyzerName, const std::set<std::string>& symbols) {
    for (const std::string& symbol : symbols) checkSymbol(symbol);
    _focusSymbols.set(analyzerName, symbols);
}

bool DataManager::isFocusSymbol(const std::string& analyzerName, const std::string& symbol) const {
    return _focusSymbols.contains(analyzerName, symbol);
}

void DataManager::clearFocusSymbols() { _focusSymbols.clear(); }

// Joins this analyzer's focus set with every held symbol, so a symbol that is both focused and
// held appears once. getAllFocusAndPositionSymbols does the same over the focus sets of all
// analyzers.
std::vector<std::string> DataManager::getFocusAndPositionSymbols(const std::string& analyzerName) const {
    return joined(_focusSymbols.symbolsOf(analyzerName), getPositionSymbols());
}

std::vector<std::string> DataManager::getAllFocusAndPositionSymbols() const {
    return joined(_focusSymbols.allSymbols(), getPositionSymbols());
}

}  // namespace ryn
