/*
 * Keeps one symbol set per analyzer name behind one mutex. Every method holds it for its whole
 * body, and the readers return copies, so callers never keep references into the map.
 */
#include "strategy/data/FocusSymbolSets.h"

namespace ryn {

void FocusSymbolSets::set(const std::string& analyzerName, const std::set<std::string>& symbols) {
    std::lock_guard<std::mutex> lock(_mutex);
    // This replaces the set and does not merge: any earlier set for the name is overwritten whole.
    _sets[analyzerName] = symbols;
}

void FocusSymbolSets::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _sets.clear();
}

bool FocusSymbolSets::contains(const std::string& analyzerName, const std::string& symbol) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _sets.find(analyzerName);
    // An unknown analyzer answers false without creating an empty entry, which operator[] would
    // do.
    return found != _sets.end() && found->second.count(symbol) != 0;
}

std::set<std::string> FocusSymbolSets::symbolsOf(const std::string& analyzerName) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _sets.find(analyzerName);
    return found == _sets.end() ? std::set<std::string>() : found->second;
}

std::set<std::string> FocusSymbolSets::allSymbols() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::set<std::string> all;
    for (const auto& entry : _sets) all.insert(entry.second.begin(), entry.second.end());
    return all;
}

}  // namespace ryn
