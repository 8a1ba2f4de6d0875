#pragma once
// The reference-data store: one algo::RefData per symbol, as the data host's base data delivers
// it, and its Python-facing copy (ryn::RynRefData) under the same key. Every operation holds the
// store's one mutex for its whole map access and hands out private copies, so any thread may call
// it; a replacement of the whole set is seen by readers either not at all or completely.
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/RynRefData.h"
#include "records/algo/RefData.h"

namespace ryn {

class IRefData {
public:
    IRefData() = default;
    virtual ~IRefData();
    IRefData(const IRefData&) = delete;
    IRefData& operator=(const IRefData&) = delete;

    // Exact-key lookups (no case folding, no key derivation). 0 with `out` filled, or
    // ENO_REFDATA_SYMBOL_NOTFOUND with `out` untouched and one ERROR line.
    virtual int getRefData(const std::string& symbol, RynRefData& out);
    virtual int getRefData(const std::string& symbol, algo::RefData& out);
    // The same lookup without the ERROR line: false with `out` untouched for a missing symbol,
    // for a caller that reports a missing symbol its own way.
    virtual bool findRefData(const std::string& symbol, algo::RefData& out);

    // Replaces the whole set; a later record of the same symbol wins. Both maps end up with
    // exactly the same keys.
    virtual void setRefData(const std::vector<algo::RefData>& refDatas);

    // Copies of the records whose marketName equals `marketName` exactly, in the map's order.
    virtual std::vector<algo::RefData> getRefDataByMarketName(const std::string& marketName);

    // Overwrites the record filed under the symbol's key (getRefDataKey), or, when missing and
    // `addIfMissing` is set, inserts it under its own symbol. The Python-facing copies are not
    // touched. ENO_REFDATA_SYMBOL_NOTFOUND when the key cannot be derived or the record is
    // missing and may not be added.
    virtual int updateRefData(const algo::RefData& refData, bool addIfMissing);

private:
    std::mutex mutex_;  // guards both maps
    std::unordered_map<std::string, algo::RefData> _refDataMap;
    std::unordered_map<std::string, RynRefData> _pyRefDataMap;
};

}  // namespace ryn
