/*
 * Implements the symbol-keyed store: every read copies one record out of a map while holding
 * mutex_, setRefData rebuilds both maps without the lock and swaps them in, and updateRefData
 * edits only the algo::RefData map under a key derived before locking.
 */
#include "refdata/IRefData.h"

#include "common/ENO.h"
#include "refdata/ToRynRefData.h"
#include "common/SymbolUtil.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Copies the record filed under `symbol` into `out`; logs and reports a missing one.
template <typename Record>
int copyRecord(const std::unordered_map<std::string, Record>& records, const std::string& symbol,
               Record& out) {
    // Callers hold mutex_ for both the find and the copy; the template serves both record maps.
    const auto found = records.find(symbol);
    if (found == records.end()) {
        KLOG_ERROR("symbol:" << symbol << " not exists!");
        return ENO_REFDATA_SYMBOL_NOTFOUND;
    }
    out = found->second;
    return ENO_SUCC;
}

}  // namespace

IRefData::~IRefData() {
    // Waits for a caller that may still be inside a lookup before the maps go.
    std::lock_guard<std::mutex> lock(mutex_);
}

int IRefData::getRefData(const std::string& symbol, RynRefData& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    return copyRecord(_pyRefDataMap, symbol, out);
}

int IRefData::getRefData(const std::string& symbol, algo::RefData& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    return copyRecord(_refDataMap, symbol, out);
}

bool IRefData::findRefData(const std::string& symbol, algo::RefData& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = _refDataMap.find(symbol);
    if (found == _refDataMap.end()) return false;
    out = found->second;
    return true;
}

void IRefData::setRefData(const std::vector<algo::RefData>& refDatas) {
    // Built outside the lock so that readers wait only for the swap.
    std::unordered_map<std::string, algo::RefData> refDataMap;
    std::unordered_map<std::string, RynRefData> pyRefDataMap;
    // The input size is an upper bound: duplicate symbols leave fewer keys, the later record
    // replacing the earlier through operator[].
    refDataMap.reserve(refDatas.size());
    pyRefDataMap.reserve(refDatas.size());
    for (const algo::RefData& refData : refDatas) {
        refDataMap[refData.symbol] = refData;
        pyRefDataMap[refData.symbol] = toRynRefData(refData);
    }
    // The lock is constructed after the locals, so it is released first and the swapped-out old
    // maps are freed without holding it.
    std::lock_guard<std::mutex> lock(mutex_);
    _refDataMap.swap(refDataMap);
    _pyRefDataMap.swap(pyRefDataMap);
}

std::vector<algo::RefData> IRefData::getRefDataByMarketName(const std::string& marketName) {
    std::vector<algo::RefData> matches;
    std::lock_guard<std::mutex> lock(mutex_);
    // The order follows the unordered_map's iteration, which is unspecified and may change after
    // any rebuild.
    for (const auto& entry : _refDataMap) {
        if (entry.second.marketName == marketName) matches.push_back(entry.second);
    }
    return matches;
}

int IRefData::updateRefData(const algo::RefData& refData, bool addIfMissing) {
    std::string key;
    // The key is derived before the lock is taken; a found record is replaced whole, its symbol
    // field included.
    if (getRefDataKey(refData.symbol, key) != ENO_SUCC) return ENO_REFDATA_SYMBOL_NOTFOUND;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = _refDataMap.find(key);
    if (found != _refDataMap.end()) {
        found->second = refData;
        return ENO_SUCC;
    }
    if (!addIfMissing) return ENO_REFDATA_SYMBOL_NOTFOUND;
    _refDataMap[refData.symbol] = refData;
    return ENO_SUCC;
}

}  // namespace ryn
