// The data fields a strategy or the data interface requires: the names as asked for, their
// sorting by kind at start-up (which decides how each is fetched and read), the clean-up of local
// stores whose field definition changed, and the check every field query makes first.
#include <algorithm>
#include <string>
#include <vector>

#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "common/FieldKinds.h"
#include "common/StrategyException.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"
#include "strategy/data/PipeJoined.h"
#include "util/TC_Logger.h"
#include "util/TC_Util.h"

namespace ryn {

void DataProxy::setRequireFields(const std::vector<std::string>& fields) {
    const int32_t limit = StaticConfigManager::getInstance()->getUserRouter().user.maxFactorCount;
    // Each call is held to the limit on its own, not the accumulated set.
    if (fields.size() > static_cast<std::size_t>(std::max<int32_t>(limit, 0))) {
        throw StrategyException(getErrMsg(ENO_STRATEGY_FIELDS_EXCEED_LIMIT, 0) + "limit is " + std::to_string(limit));
    }
    _requireAllFields.insert(fields.begin(), fields.end());
    KLOG_INFO("require all fields :" << pipeJoined(_requireAllFields));
}

int DataProxy::rebuildDataNeeded(bool first) {
    if (!first) {
        const int updated = updateSeasonFields();
        if (updated != 0) return updated;
        const int tablesUpdated = updateSeasonTableFields();
        if (tablesUpdated != 0) KLOG_ERROR("updateSeasonTableFields failed!ret=" << tablesUpdated);
        return tablesUpdated;
    }
    for (const std::string& name : _requireAllFields) {
        if (_stopped.load()) return 0;
        algo::Factor factor;
        if (FactorManager::getInstance()->getFactor(name, factor) != 0) {
            throw StrategyException("unsupport field: " + name);
        }
        switch (factor.type) {
            case kDailyFieldKind: _requireDailyFields.insert(name); break;
            case kDailyTableFieldKind: _requireDailyTableFields.insert(name); break;
            case kSeasonTableFieldKind: _requireSeasonTableFields.insert(name); break;
            default: _requireSeasonFields.insert(name); break;  // kind 4 and any other number
        }
    }
    KLOG_DEBUG("require season fields :" << pipeJoined(_requireSeasonFields));
    KLOG_DEBUG("require season table fields :" << pipeJoined(_requireSeasonTableFields));
    KLOG_DEBUG("require daily table fields :" << pipeJoined(_requireDailyTableFields));
    KLOG_DEBUG("require daily fields :" << pipeJoined(_requireDailyFields));

    int result = rebuildDailyField();
    if (result != 0) {
        KLOG_ERROR("rebuildDailyField failed!ret=" << result);
        return result;
    }
    result = rebuildDailyTableField();
    if (result != 0) {
        KLOG_ERROR("rebuildDailyTableField failed!ret=" << result);
        return result;
    }
    result = rebuildSeasonFields();
    if (result != 0) return result;
    result = rebuildSeasonTableFields();
    if (result != 0) KLOG_ERROR("rebuildSeasonTableFields failed!ret=" << result);
    return result;
}

namespace {

// The fields whose definition changed since the local stores were written; logged when any.
std::vector<std::string> changedFields() {
    const std::vector<std::string> changed = FactorManager::getInstance()->getChangedFactors();
    if (!changed.empty()) KLOG_INFO("factor version changed!factorChanged = " << sdkzif::TC_Util::toString(changed));
    return changed;
}

}  // namespace

int DataProxy::rebuildDailyField() {
    const std::vector<std::string> changed = changedFields();
    if (changed.empty()) return 0;
    return storeLocked([&] { return _dataHelper.deleteDailyFieldLocalAll(changed); });
}

int DataProxy::rebuildDailyTableField() {
    const std::vector<std::string> changed = changedFields();
    if (changed.empty()) return 0;
    return storeLocked([&] { return _dataHelper.deleteDailyTableFieldLocalAll(changed); });
}

void DataProxy::checkFields(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                            const std::vector<int32_t>& tradeDates) {
    for (const std::string& field : fields) {
        if (_requireSeasonFields.count(field) != 0 || _requireSeasonTableFields.count(field) != 0) continue;
        if (_requireDailyTableFields.count(field) != 0) {
            fetchMissingForQuery(symbols, field, tradeDates, true);
        } else if (_requireDailyFields.count(field) != 0) {
            fetchMissingForQuery(symbols, field, tradeDates, false);
        } else {
            throw StrategyException("field " + field + " is not required or unknown!");
        }
    }
}

void DataProxy::fetchMissingForQuery(const std::vector<std::string>& symbols, const std::string& field,
                                     const std::vector<int32_t>& tradeDates, bool table) {
    // A strategy's fields were prepared day by day; only the data interface fetches on demand.
    if (!_owner.isDataInterfaceMode()) return;
    for (const int32_t tradeDate : tradeDates) {
        const std::vector<std::string> missing = getSymbolsFieldNotInLocal(symbols, tradeDate, field, true);
        if (missing.empty()) continue;
        const int fetched =
            table ? fetchDailyTableField(missing, tradeDate, field) : fetchDailyField(missing, tradeDate, field);
        // No data at the data host is an answer, not a failure.
        if (fetched == 0 || fetched == ENO_DATA_NOT_EXSIT) continue;
        std::string text = "prepareField:" + std::to_string(tradeDate) + " error!!";
        if (table) text += " eno=" + std::to_string(fetched);
        throw StrategyException(text);
    }
}

}  // namespace ryn
