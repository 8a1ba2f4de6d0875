// The base-data rebuild of the data-host client: the local copy's version goes with the request;
// the data host answers with its version and, when that differs, the new base data, which is
// saved as the local copy. Either copy is then handed to the stores that own its parts.
#include <exception>

#include "common/ENO.h"
#include "event/RemoteEventClient.h"
#include "records/algo/DataBase.h"
#include "records/algo/DataBaseReq.h"
#include "records/algo/DataBaseRspBin.h"
#include "refdata/ExFactorUtil.h"
#include "refdata/MarketSessionManager.h"
#include "refdata/RefDataManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataProxy.h"
#include "strategy/data/FactorManager.h"
#include "strategy/store/CompressUtil.h"
#include "util/ConsoleLine.h"
#include "util/SteadyClock.h"
#include "util/TC_FileUtil.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

constexpr int kNotRemovable = 13;     // ENO_DATA_RD_EXCEPTION
constexpr const char* kBarVersionKey = "BAR";

// Decompresses and decodes a base-data block; false (with the ERROR line) when it does not.
bool decodeBaseData(const std::string& block, algo::DataBase& base) {
    bool decoded = false;
    try {
        decoded = CompressUtil::uncompressAndBinToObj(CompressUtil::kLz4BinType, block, base);
    } catch (const std::exception& error) {
        KLOG_ERROR("base data does not decode: " << error.what());
    }
    if (!decoded) KLOG_ERROR("uncompressAndBinToObj failed!buf size=" << block.size());
    return decoded;
}

std::string barVersionOf(const algo::DataBase& base) {
    const auto found = base.versions.find(kBarVersionKey);
    return found == base.versions.end() ? std::string() : found->second;
}

void reportFetchFailure(const std::string& detail) {
    sdkzif::printConsoleLine("Get database failed! Try later!" + detail);
}

}  // namespace

int DataProxy::rebuildDataBase(bool first) {
    KLOG_INFO("in rebuild data base!isFirst=" << first);

    // The local copy. One that is there but cannot be read (its record or its payload does not
    // decode) is asked for as if absent, so that this rebuild replaces it instead of every
    // rebuild failing on it. Its versions are lost with it: the stores written under them (bars,
    // daily fields) are treated as written under other versions than the new.
    algo::DataBaseRspBin local;
    algo::DataBase localBase;
    bool localUnreadable = false;
    const int loaded = storeLocked([&] { return _dataHelper.loadBaseDataLocal(local); });
    if (loaded == ENO_FILE_NOT_EXSIT) {
        KLOG_DEBUG("database not found in local!ret=" << loaded);
    } else if (loaded != 0 || !decodeBaseData(local.buf, localBase)) {
        local = algo::DataBaseRspBin();
        localBase = algo::DataBase();
        localUnreadable = true;
    }

    const int64_t start = sdkzif::steadyNowMs();
    EventPtr request = makeRequest(BASE_DATA_REQ, "");
    request->getObject<algo::DataBaseReq>().version = local.version;
    EventPtr response;
    const int32_t sent =
        requestSync(request, BASE_DATA_RSP, response, first ? DataRequester::strategy : DataRequester::preparation);
    if (sent != 0) {
        KLOG_ERROR("get database failed!ret=" << sent);
        reportFetchFailure("");
        return sent;
    }

    const algo::DataBaseRspBin delivered = response->getObject<algo::DataBaseRspBin>();
    const int32_t result = response->getRspRet();
    KLOG_DEBUG("req version=" << local.version << "|rsp version=" << delivered.version << "|remote buf len="
                              << delivered.buf.size() << "|rspcode=" << result
                              << "|elapse=" << sdkzif::steadyNowMs() - start);
    if (result != 0) {
        const std::string message = response->getRspMsg();
        KLOG_ERROR("ret=" << result << "|msg" << message);
        reportFetchFailure("|msg" + message);
        return result;
    }

    if (delivered.version == local.version) {
        // The stores were brought in line with this copy when it was saved: a later start in
        // the process finds no field changed, as a new process would, whatever generation an
        // earlier start left behind (an older one, or none readable).
        FactorManager::getInstance()->setLocalFactors(localBase.factors);
        handOverBaseData(localBase, start);
    } else {
        if (localUnreadable) {
            FactorManager::getInstance()->setLocalFactorsUnknown();
        } else {
            FactorManager::getInstance()->setLocalFactors(localBase.factors);
        }
        algo::DataBase base;
        if (!decodeBaseData(delivered.buf, base)) return ENO_DATA_UNCOMPRESS_FAIL;
        if (first) {
            const int rebuilt = localUnreadable ? emptyBarCache("local base data unreadable!")
                                                : rebuildBarData(barVersionOf(localBase), barVersionOf(base));
            if (rebuilt != 0) {
                KLOG_ERROR("rebuildBarData failed!ret=" << rebuilt);
                return rebuilt;
            }
        }
        storeLocked([&] { _dataHelper.saveBaseDataLocal(delivered); });
        handOverBaseData(base, start);
    }
    return 0;
}

void DataProxy::handOverBaseData(const algo::DataBase& base, int64_t startMs) {
    MarketSessionManager::getInstance()->setData(base.marketSessions, base.tradingDays);
    ExFactorUtil::getInstance()->setData(base.exFactors, base.stFlags, base.suspendFlags);
    RefDataManager::getInstance()->setRefData(base.refDatas);
    {
        std::vector<algo::RefData> products = RefDataManager::getInstance()->getRefDataByMarketName("PRD");
        std::lock_guard<std::mutex> lock(_productsMutex);
        _products.swap(products);
    }
    FactorManager::getInstance()->setFactors(base.factors);
    setConstIndexInfo(base.constIndex);
    storeLocked([&] { _dataHelper.setExchangeRates(base.exchangeRates); });
    KLOG_DEBUG("get base data succ! marketsession size=" << base.marketSessions.size() << "|tradingdays size = "
                                                          << base.tradingDays.size() << "|refdata size = "
                                                          << base.refDatas.size() << "|factors size = "
                                                          << base.factors.size() << "|constIndex size="
                                                          << base.constIndex.indexInfos.size()
                                                          << "|t=" << sdkzif::steadyNowMs() - startMs);
}

void DataProxy::setConstIndexInfo(const algo::DataConstIndexInfo& sets) {
    std::lock_guard<std::mutex> lock(_fetchMutex);
    _codeMap.clear();
    _codeMap.rehash(8);
    for (const algo::ConstIndexInfo& info : sets.indexInfos) {
        _codeMap[info.symbol] = info;
    }
}

int DataProxy::rebuildBarData(const std::string& lastVersion, const std::string& currentVersion) {
    if (lastVersion.empty() || lastVersion == currentVersion) return 0;
    return emptyBarCache("bar data version change!lastBarVersion=" + lastVersion +
                         "|currentBarVersion=" + currentVersion);
}

int DataProxy::emptyBarCache(const std::string& reason) {
    const std::string barDirectory = StaticConfigManager::getInstance()->getBarDataPath();
    KLOG_INFO(reason << "|barDir=" << barDirectory);
    const int32_t removed = sdkzif::TC_FileUtil::removePath(barDirectory, true);
    if (removed != 0) {
        KLOG_ERROR("remove bar file failed!ret =" << removed);
        return kNotRemovable;
    }
    if (!sdkzif::TC_FileUtil::exists(barDirectory, sdkzif::TC_FileUtil::kDirectoryMask)) {
        sdkzif::TC_FileUtil::makeDirs(barDirectory);
    }
    return 0;
}

}  // namespace ryn
