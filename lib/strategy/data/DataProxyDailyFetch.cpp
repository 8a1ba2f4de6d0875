// The two daily fetches of the data-host client: one field of several symbols at one trade date,
// asked for with one synchronous request and written to the local store as it arrives.
#include <exception>

#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "records/algo/CompactFieldRsp.h"
#include "records/algo/DailyFieldRspBin.h"
#include "strategy/data/DataProxy.h"
#include "strategy/store/CompressUtil.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Decompresses and decodes a block; false when it does not (a decode error included). An empty
// block does not decompress, so it is no record either.
template <typename Record>
bool decodeBlock(const std::string& block, Record& record, std::string& error) {
    try {
        return CompressUtil::uncompressAndBinToObj(CompressUtil::kLz4BinType, block, record);
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

}  // namespace

int DataProxy::requestDailyPayload(int32_t requestId, const algo::DailyFieldReq& request, const char* operation,
                                   std::string& payload, DataRequester requester) {
    EventPtr event = makeRequest(requestId, requestTag());
    event->setObject(request);
    EventPtr response;
    const int32_t sent = requestSync(event, requestId + 1, response, requester);
    if (sent != 0) {
        KLOG_ERROR(operation << " failed!symbol size=" << request.symbols.size() << "|tradeDate=" << request.tradeDate
                             << "|field=" << request.field << "|ret=" << sent);
        return sent;
    }
    const int32_t result = response->getRspRet();
    if (result != 0) {
        KLOG_INFO("get filed failed!" << request.field << "|tradedate=" << request.tradeDate << "|req size="
                                      << request.symbols.size() << "|" << getErrMsg(result, 0));
        return result;
    }
    payload = response->getObject<algo::DailyFieldRspBin>().binBuf;
    return 0;
}

int DataProxy::getDailyFieldSync(const algo::DailyFieldReq& request, algo::DailyFieldRsp& response,
                                 DataRequester requester) {
    std::string payload;
    const int requested = requestDailyPayload(DAILY_FIELD_REQ, request, "getDailyFieldSync", payload, requester);
    if (requested != 0) return requested;
    if (payload.empty()) {
        KLOG_ERROR("get daily empty!" << request.field << "|tradedate=" << request.tradeDate
                                      << "|req size=" << request.symbols.size());
        return 0;
    }
    std::string error;
    if (!decodeBlock(payload, response, error)) {
        KLOG_ERROR("uncompressAndBinToObj daily field failed!symbol size=" << request.symbols.size() << "|tradeDate="
                                                                          << request.tradeDate << "|field="
                                                                          << request.field);
        // The decoder's own error, when it raised one, on a line of its own.
        if (!error.empty()) KLOG_ERROR("daily field payload decode error: " << error);
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    KLOG_INFO("get daily filed succ!" << request.field << "|tradedate=" << request.tradeDate << "|req size="
                                      << request.symbols.size() << "|rsp size=" << response.values.size());
    return storeLocked([&] { return _dataHelper.writeDailyFieldLocal(request.tradeDate, request.field, response.values); });
}

int DataProxy::getDailyTableFieldSync(const algo::DailyFieldReq& request,
                                      std::unordered_map<std::string, algo::FieldFrame>& rows,
                                      DataRequester requester) {
    std::string payload;
    const int requested =
        requestDailyPayload(DAILY_TABLE_FIELD_REQ, request, "getDailyTableFieldSync", payload, requester);
    if (requested != 0) return requested;
    if (payload.empty()) {
        KLOG_ERROR("getTableFieldSync empty!" << request.field << "|tradedate=" << request.tradeDate
                                              << "|req size=" << request.symbols.size());
        return 0;
    }
    algo::CompactFieldRsp compact;
    std::string error;
    if (!decodeBlock(payload, compact, error)) {
        KLOG_ERROR("uncompressAndBinToObj daily field failed!symbol size=" << request.symbols.size() << "|tradeDate="
                                                                          << request.tradeDate << "|field="
                                                                          << request.field);
        // The decoder's own error, when it raised one, on a line of its own.
        if (!error.empty()) KLOG_ERROR("daily field payload decode error: " << error);
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    // A row that does not decode spoils the whole answer: nothing is stored, so every symbol is
    // asked for again; the rows decoded before it stay with the caller.
    for (const auto& [symbol, block] : compact.frames) {
        algo::FieldFrame row;
        if (!decodeBlock(block, row, error)) {
            KLOG_ERROR("uncompressAndBinToObj FieldFrame failed!symbol size=" << request.symbols.size() << "|tradeDate="
                                                                             << request.tradeDate << "|field="
                                                                             << request.field);
            return ENO_DATA_UNCOMPRESS_FAIL;
        }
        rows[symbol] = row;
    }
    // Every requested symbol gets a row in the store: one without data gets an empty row, so that
    // it is not asked for again.
    for (const std::string& symbol : request.symbols) {
        if (compact.frames.count(symbol) == 0) rows.emplace(symbol, algo::FieldFrame());
    }
    KLOG_INFO("getTableFieldSync field succ!" << request.field << "|tradedate=" << request.tradeDate << "|req size="
                                              << request.symbols.size() << "|binBuf size=" << payload.size()
                                              << "|rsp size=" << compact.frames.size());
    return storeLocked([&] { return _dataHelper.writeDailyTableFieldLocal(request.field, rows, request.tradeDate); });
}

}  // namespace ryn
