/*
 * Holds the field definitions in force as both a list and a name index, and the locally stored
 * definitions as a name index with a flag for when they are unknown. Every public method takes the
 * one mutex; the private lookup assumes it is held. Change detection compares versions by name
 * between the two generations, with the unknown flag making every definition in force count as
 * changed. Setting the local definitions clears that flag, and setting them unknown empties the
 * local index.
 */
#include "strategy/data/FactorManager.h"

#include <algorithm>

#include "common/ENO.h"
#include "common/StrategyException.h"

namespace ryn {

namespace {

// Indexes the records by name; of two records with one name the later stays.
void indexByName(const std::vector<algo::Factor>& factors, std::unordered_map<std::string, algo::Factor>& index) {
    // Clearing first drops names that the new list no longer holds.
    index.clear();
    for (const algo::Factor& factor : factors) index[factor.name] = factor;
}

}  // namespace

void FactorManager::setFactors(const std::vector<algo::Factor>& factors) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The list keeps the given order and duplicates for getFactors; the index is built from this
    // copy.
    _factors = factors;
    indexByName(_factors, _factorMap);
}

void FactorManager::setLocalFactors(const std::vector<algo::Factor>& factors) {
    std::lock_guard<std::mutex> lock(_mutex);
    indexByName(factors, _localFactorMap);
    // A successful load ends the unknown state set by setLocalFactorsUnknown.
    _localFactorsUnknown = false;
}

void FactorManager::setLocalFactorsUnknown() {
    std::lock_guard<std::mutex> lock(_mutex);
    _localFactorMap.clear();
    _localFactorsUnknown = true;
}

const algo::Factor* FactorManager::findInForce(const std::string& name) const {
    const auto found = _factorMap.find(name);
    // The pointer points into the index and is only good while the lock is held and no set call
    // rebuilds it.
    return found == _factorMap.end() ? nullptr : &found->second;
}

int FactorManager::getFactor(const std::string& name, algo::Factor& factor) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const algo::Factor* inForce = findInForce(name);
    if (inForce == nullptr) return ENO_DO_NOT_SUPPORT;
    factor = *inForce;
    return ENO_SUCC;
}

std::vector<algo::Factor> FactorManager::getFactors() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _factors;
}

std::vector<std::string> FactorManager::getChangedFactors() const {
    // Each test takes the lock again; none is held across the loop.
    std::vector<std::string> changed;
    for (const algo::Factor& factor : getFactors()) {
        // Each name is looked up in the index, so a name listed twice is tested against the same
        // winning record and reported twice.
        if (isFactorChanged(factor.name)) changed.push_back(factor.name);
    }
    return changed;
}

bool FactorManager::isFactorChanged(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const algo::Factor* inForce = findInForce(name);
    if (inForce == nullptr) return false;
    // While the local generation is unknown, every name in force counts as changed.
    if (_localFactorsUnknown) return true;
    const auto local = _localFactorMap.find(name);
    // A name in force but absent locally counts as unchanged.
    return local != _localFactorMap.end() && inForce->version != local->second.version;
}

bool FactorManager::checkSeasonFields(const std::vector<std::string>& names, bool raise) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const std::string& name : names) {
        const algo::Factor* inForce = findInForce(name);
        // An empty list gives true; the first name that is missing or of another type ends the
        // loop.
        if (inForce != nullptr && inForce->type == kSeasonFieldType) continue;
        if (raise) throw StrategyException("field name " + name + " is not season field!");
        return false;
    }
    return true;
}

bool FactorManager::isTableField(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const algo::Factor* inForce = findInForce(name);
    return inForce != nullptr && inForce->type == kTableFieldType;
}

bool FactorManager::isFieldSupportMarket(const std::string& marketName, const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    const algo::Factor* inForce = findInForce(name);
    if (inForce == nullptr) return false;
    const std::vector<std::string>& markets = inForce->markets;
    // Market names must match exactly, case included.
    return std::find(markets.begin(), markets.end(), marketName) != markets.end();
}

}  // namespace ryn
