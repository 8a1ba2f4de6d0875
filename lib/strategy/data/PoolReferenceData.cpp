/*
 * Wraps the reference-data lookup so that each unknown code is logged once per instance and
 * afterwards answered false silently.
 */
#include "strategy/data/PoolReferenceData.h"

#include "common/ENO.h"
#include "refdata/RefDataManager.h"
#include "util/TC_Logger.h"

namespace ryn {

bool PoolReferenceData::find(const std::string& code, algo::RefData& refData) {
    // The store's own lookup would log its line at every pass.
    if (RefDataManager::getInstance()->findRefData(code, refData)) return true;
    bool firstTime = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // insert's second is true only for a code's first miss. The lock is released before
        // logging.
        firstTime = _reportedUnknown.insert(code).second;
    }
    if (firstTime) KLOG_ERROR("getRefData failed|" << code << "|" << ENO_REFDATA_SYMBOL_NOTFOUND);
    return false;
}

bool PoolReferenceData::knows(const std::string& code) {
    algo::RefData unused;
    return find(code, unused);
}

}  // namespace ryn
