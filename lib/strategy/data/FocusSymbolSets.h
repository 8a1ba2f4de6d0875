#pragma once
// Each analyzer's focus symbols: chosen by the strategy on the interpreter's thread, emptied by
// the engine at a new match trade date, read on the bar-host client's I/O thread when a bar group
// completes. One lock guards them all; readers get copies.
#include <set>
#include <string>
#include <unordered_map>
#include <mutex>

namespace ryn {

class FocusSymbolSets {
public:
    // The analyzer's set becomes exactly `symbols`.
    void set(const std::string& analyzerName, const std::set<std::string>& symbols);
    // Empties every analyzer's set.
    void clear();
    bool contains(const std::string& analyzerName, const std::string& symbol) const;
    // A copy of the analyzer's set; empty when it has none.
    std::set<std::string> symbolsOf(const std::string& analyzerName) const;
    // The union of every analyzer's set.
    std::set<std::string> allSymbols() const;

private:
    mutable std::mutex _mutex;
    std::unordered_map<std::string, std::set<std::string>> _sets;
};

}  // namespace ryn
