// Season fields of the data-host client: one request per field covers every pool symbol, with the
// update time of the copy already held, so the data host sends only what changed. At start-up
// the local season store is read first; later updates ask from the cached update times. Queries
// read the caches.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <exception>
#include <limits>

#include "common/ENO.h"
#include "common/ErrMsg.h"
#include "common/StrategyException.h"
#include "records/algo/SeasonFieldReq.h"
#include "records/algo/SeasonFieldRspBin.h"
#include "records/algo/SymbolFieldBin.h"
#include "strategy/data/DataProxy.h"
#include "strategy/store/CompressUtil.h"
#include "util/SteadyClock.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

constexpr int kNoSeasonStore = 12;   // ENO_FILE_NOT_EXSIT: no season database yet

// An empty payload delivers nothing and leaves the record as it was.
template <typename Record>
bool decodePayload(const std::string& payload, Record& record) {
    if (payload.empty()) return true;
    // A decode that throws is turned into false, so the caller returns ENO_DATA_UNCOMPRESS_FAIL
    // instead of letting the exception leave the fetch.
    try {
        return CompressUtil::uncompressAndBinToObj(CompressUtil::kLz4BinType, payload, record);
    } catch (const std::exception& error) {
        KLOG_ERROR("season payload does not decode: " << error.what());
        return false;
    }
}

// Caches the delivered records of the given symbols; a record of any other symbol is not kept in
// memory (the local store still takes it).
template <typename Cache, typename Records>
void cacheGivenSymbols(Cache& cache, const std::string& field, const std::vector<std::string>& symbols,
                       const Records& delivered) {
    for (const std::string& symbol : symbols) {
        const auto record = delivered.find(symbol);
        // A delivered record replaces the whole cached record for that symbol and field. A pool
        // symbol that the response leaves out keeps the record it already had.
        if (record != delivered.end()) cache[symbol][field] = record->second;
    }
}

}  // namespace

// Builds one request for the field that carries each symbol's held update time, waits for the
// answer and hands back the raw compressed payload. Decoding is left to the caller, so the season
// and table paths share this code. If the exchange itself fails it returns the transport's code;
// otherwise it returns the response's own code. On any failure the payload is left untouched.
int DataProxy::requestSeasonPayload(int32_t requestId, const std::string& field, const UpdateTimes& times,
                                    std::string& payload, DataRequester requester) {
    // Only the log text depends on whether this is the table request. The table path writes no
    // debug line for the response.
    const bool table = requestId == SEASON_TABLE_FIELD_REQ;
    EventPtr request = makeRequest(requestId, "");
    auto& seasonRequest = request->getObject<algo::SeasonFieldReq>();
    seasonRequest.field = field;
    seasonRequest.units.reserve(times.size());
    for (const auto& [symbol, updateTime] : times) {
        algo::SeasonFieldUnit unit;
        unit.symbol = symbol;
        unit.updateTime = updateTime;
        seasonRequest.units.push_back(unit);
    }
    EventPtr response;
    // The answer is expected under the id one above the request's id.
    const int32_t sent = requestSync(request, requestId + 1, response, requester);
    if (sent != 0) {
        KLOG_ERROR((table ? "sendAndResponse field failed!ret=" : "get season field failed!ret=") << sent);
        return sent;
    }
    const algo::SeasonFieldRspBin delivered = response->getObject<algo::SeasonFieldRspBin>();
    const int32_t result = response->getRspRet();
    if (!table) {
        KLOG_DEBUG("field = " << field << "|rsp version=" << delivered.version << "|len buf=" << delivered.binBuf.size()
                              << "|rspcode=" << result);
    }
    if (result != 0) {
        KLOG_ERROR("ret=" << result << "|msg" << response->getRspMsg() << "|" << getErrMsg(result, 0));
        return result;
    }
    payload = delivered.binBuf;
    return 0;
}

int DataProxy::getSeasonFieldsSync(const std::string& field, const UpdateTimes& times,
                                   algo::SeasonFieldRsp& response, DataRequester requester) {
    const int64_t start = sdkzif::steadyNowMs();
    std::string payload;
    const int requested = requestSeasonPayload(SEASON_FIELD_REQ, field, times, payload, requester);
    if (requested != 0) return requested;
    // An empty payload passes here and leaves the response with no records. Callers then treat
    // every symbol as unchanged.
    if (!decodePayload(payload, response)) {
        KLOG_ERROR("uncompressAndBinToObj failed!");
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    KLOG_DEBUG("getseason succ!field=" << field << "|req size=" << times.size() << "|rsp data size = "
                                       << response.symbolFields.size() << "|t=" << sdkzif::steadyNowMs() - start);
    return 0;
}

int DataProxy::getSeasonTableFieldsSync(const std::string& field, const UpdateTimes& times,
                                        algo::TableFieldRsp& response, DataRequester requester) {
    const int64_t start = sdkzif::steadyNowMs();
    std::string payload;
    const int requested = requestSeasonPayload(SEASON_TABLE_FIELD_REQ, field, times, payload, requester);
    if (requested != 0) return requested;
    if (!decodePayload(payload, response)) {
        KLOG_ERROR("uncompressAndBinToObj failed!");
        return ENO_DATA_UNCOMPRESS_FAIL;
    }
    KLOG_DEBUG("getSeasonTableFieldsSync succ!field=" << field << "|req size=" << times.size()
                                                      << "|rsp data size = " << response.tableFields.size()
                                                      << "|t=" << sdkzif::steadyNowMs() - start);
    return 0;
}

// Start-up load for one season field. The local store's copies supply the update times to send,
// and the data host sends only what is newer. The cache then takes each symbol's delivered record,
// or else its local copy. Only the delivered records are written back to the local store.
int DataProxy::rebuildSeasonField(const std::string& field, const std::vector<std::string>& symbols) {
    std::map<std::string, algo::SymbolFieldBin> local;
    const int read = storeLocked([&] { return _dataHelper.getSeasonFieldLocal(field, symbols, local); });
    // A store that does not exist yet counts as one with no copies, so every symbol is asked for
    // from scratch.
    if (read != 0 && read != kNoSeasonStore) return read;

    // Update times stay 64-bit: they are milliseconds since 1970.
    UpdateTimes times;
    for (const std::string& symbol : symbols) {
        // Symbols the field does not cover are left out of the request and so get no delivered
        // record. A local copy can still fill their cache entry below.
        if (!isFieldSupportSymbol(symbol, field)) continue;
        const auto copy = local.find(symbol);
        // Update time 0 asks the data host for the symbol's whole record.
        times[symbol] = copy == local.end() ? 0 : copy->second.updateTime;
    }
    algo::SeasonFieldRsp response;
    const int fetched = getSeasonFieldsSync(field, times, response);
    if (fetched != 0) return fetched;

    {
        // The cache and the store are guarded separately. The cache is changed under _seasonMutex,
        // and the store is written through storeLocked only after this lock is released.
        std::lock_guard<std::mutex> lock(_seasonMutex);
        for (const std::string& symbol : symbols) {
            const auto delivered = response.symbolFields.find(symbol);
            if (delivered != response.symbolFields.end()) {
                _seasonFieldCache[symbol][field] = delivered->second;
                continue;
            }
            const auto copy = local.find(symbol);
            if (copy == local.end()) continue;
            // Local copies are kept in their stored form and converted to the cache's record type
            // only here.
            _seasonFieldCache[symbol][field] = DataHelper::binToSymbolField(copy->second);
            KLOG_DEBUG("season field is in local!symbol=" << symbol << "|field=" << field);
        }
    }
    storeLocked([&] { return _dataHelper.writeSeasonFieldLocal(field, response.symbolFields); });
    return 0;
}

// The same load for a season table field, with two differences. Uncovered symbols are dropped
// before anything is read, and stored tables go into the cache as they are, without conversion.
int DataProxy::rebuildSeasonTableField(const std::string& field, const std::vector<std::string>& symbols) {
    std::vector<std::string> supported;
    for (const std::string& symbol : symbols) {
        if (isFieldSupportSymbol(symbol, field)) supported.push_back(symbol);
    }
    // When no symbol is covered there is no store read and no request.
    if (supported.empty()) return 0;

    std::map<std::string, algo::TableField> local;
    int read = 0;
    try {
        read = storeLocked([&] { return _dataHelper.getSeasonTableFieldLocal(field, supported, local); });
    } catch (const std::exception& error) {
        // A stored table that does not decode is asked for again, as if it were not stored.
        KLOG_ERROR("local season table does not decode, field=" << field << " " << error.what());
        // read stays 0 on this path, so the code goes on and asks for every supported symbol with
        // update time 0.
        local.clear();
    }
    if (read != 0 && read != kNoSeasonStore) return read;

    UpdateTimes times;
    for (const std::string& symbol : supported) {
        const auto copy = local.find(symbol);
        times[symbol] = copy == local.end() ? 0 : copy->second.updateTime;
    }
    algo::TableFieldRsp response;
    const int fetched = getSeasonTableFieldsSync(field, times, response);
    if (fetched != 0) return fetched;

    {
        std::lock_guard<std::mutex> lock(_seasonMutex);
        for (const std::string& symbol : supported) {
            const auto delivered = response.tableFields.find(symbol);
            if (delivered != response.tableFields.end()) {
                _seasonTableCache[symbol][field] = delivered->second;
                continue;
            }
            const auto copy = local.find(symbol);
            if (copy == local.end()) continue;
            _seasonTableCache[symbol][field] = copy->second;
            KLOG_DEBUG("table field is in local!symbol=" << symbol << "|field=" << field);
        }
    }
    storeLocked([&] { return _dataHelper.writeSeasonTableFieldLocal(field, response.tableFields); });
    return 0;
}

// Collects the update time of each covered symbol's cached record for the field, or 0 where the
// cache holds none, so the next request asks only for what changed. For example, a record cached
// with update time T sends T. A symbol added to the pool after start-up sends 0 and receives its
// whole record.
template <typename Cache>
DataProxy::UpdateTimes DataProxy::cachedUpdateTimes(const Cache& cache, const std::string& field,
                                                    const std::vector<std::string>& symbols) {
    UpdateTimes times;
    for (const std::string& symbol : symbols) {
        if (!isFieldSupportSymbol(symbol, field)) continue;
        // The lock is taken per symbol, so other cache readers wait only for one lookup at a time.
        std::lock_guard<std::mutex> lock(_seasonMutex);
        int64_t updateTime = 0;
        const auto bySymbol = cache.find(symbol);
        if (bySymbol != cache.end()) {
            const auto record = bySymbol->second.find(field);
            if (record != bySymbol->second.end()) updateTime = record->second.updateTime;
        }
        times[symbol] = updateTime;
    }
    return times;
}

// Later updates take their update times from the cache, not from the local store, and are sent as
// preparation requests.
int DataProxy::updateSeasonField(const std::string& field, const std::vector<std::string>& symbols) {
    algo::SeasonFieldRsp response;
    const int fetched = getSeasonFieldsSync(field, cachedUpdateTimes(_seasonFieldCache, field, symbols), response,
                                            DataRequester::preparation);
    if (fetched != 0) return fetched;
    {
        std::lock_guard<std::mutex> lock(_seasonMutex);
        cacheGivenSymbols(_seasonFieldCache, field, symbols, response.symbolFields);
    }
    // The store receives every delivered record, including those of symbols outside the pool,
    // after the cache lock is released.
    storeLocked([&] { return _dataHelper.writeSeasonFieldLocal(field, response.symbolFields); });
    KLOG_INFO("season field update! field=" << field << "|poolsize=" << symbols.size()
                                           << "|update size=" << response.symbolFields.size());
    return 0;
}

int DataProxy::updateSeasonTableField(const std::string& field, const std::vector<std::string>& symbols) {
    algo::TableFieldRsp response;
    const int fetched = getSeasonTableFieldsSync(field, cachedUpdateTimes(_seasonTableCache, field, symbols),
                                                 response, DataRequester::preparation);
    if (fetched != 0) return fetched;
    {
        std::lock_guard<std::mutex> lock(_seasonMutex);
        cacheGivenSymbols(_seasonTableCache, field, symbols, response.tableFields);
    }
    storeLocked([&] { return _dataHelper.writeSeasonTableFieldLocal(field, response.tableFields); });
    KLOG_INFO("table field update! field=" << field << "|poolsize=" << symbols.size()
                                          << "|update size=" << response.tableFields.size());
    return 0;
}

namespace {

// Runs `operation` for each field with the pool symbols; the first failure is logged and returned.
template <typename Operation>
int forEachField(const std::set<std::string>& fields, const std::vector<std::string>& symbols, const char* failureText,
                 const char* fieldLabel, Operation operation) {
    // The pool is read once per batch and shared by all fields. Fields run in the set's sorted
    // order, and the first failure stops the loop, so the fields after it keep their previous
    // cache state.
    for (const std::string& field : fields) {
        const int result = operation(field, symbols);
        if (result != 0) {
            KLOG_ERROR(failureText << result << fieldLabel << field);
            return result;
        }
    }
    return 0;
}

}  // namespace

int DataProxy::rebuildSeasonFields() {
    return forEachField(_requireSeasonFields, _owner.getPreparationSymbols(), "rebuildSeasonField faile!ret=",
                        "|seasonField=", [this](const std::string& field, const std::vector<std::string>& symbols) {
                            return rebuildSeasonField(field, symbols);
                        });
}

int DataProxy::rebuildSeasonTableFields() {
    return forEachField(_requireSeasonTableFields, _owner.getPreparationSymbols(), "rebuildTableFields faile!ret=",
                        "|tableField=", [this](const std::string& field, const std::vector<std::string>& symbols) {
                            return rebuildSeasonTableField(field, symbols);
                        });
}

int DataProxy::updateSeasonFields() {
    return forEachField(_requireSeasonFields, _owner.getPreparationSymbols(), "rebuildSeasonField faile!ret=",
                        "|seasonField=", [this](const std::string& field, const std::vector<std::string>& symbols) {
                            return updateSeasonField(field, symbols);
                        });
}

int DataProxy::updateSeasonTableFields() {
    return forEachField(_requireSeasonTableFields, _owner.getPreparationSymbols(),
                        "updateSeasonTableField faile!ret=", "|seasonField=",
                        [this](const std::string& field, const std::vector<std::string>& symbols) {
                            return updateSeasonTableField(field, symbols);
                        });
}

// Returns a copy taken under the lock, so the caller can use it while the cache changes. An
// unknown symbol or field gives the empty record, which seasonValueAt turns into NaN with -1.
algo::SymbolField DataProxy::getSeasonField(const std::string& symbol, const std::string& field) const {
    std::lock_guard<std::mutex> lock(_seasonMutex);
    const auto bySymbol = _seasonFieldCache.find(symbol);
    if (bySymbol == _seasonFieldCache.end()) return _emptySeasonField;
    const auto record = bySymbol->second.find(field);
    return record == bySymbol->second.end() ? _emptySeasonField : record->second;
}

// The same lookup for table records; an unknown symbol or field gives the empty table.
algo::TableField DataProxy::getSeasonTableField(const std::string& symbol, const std::string& field) const {
    std::lock_guard<std::mutex> lock(_seasonMutex);
    const auto bySymbol = _seasonTableCache.find(symbol);
    if (bySymbol == _seasonTableCache.end()) return _emptySeasonTable;
    const auto record = bySymbol->second.find(field);
    return record == bySymbol->second.end() ? _emptySeasonTable : record->second;
}

std::pair<double, int32_t> DataProxy::getSeasonFieldValue(const std::string& symbol, const std::string& field,
                                                          int32_t date) const {
    return seasonValueAt(getSeasonField(symbol, field), date);
}

// Finds, by binary search, the last entry whose trade date is on or before date, so the entries
// must be in ascending trade-date order. Example: with entries dated D1 < D2 and D1 <= date < D2,
// upper_bound stops at D2 and the entry before it, D1, gives its last value paired with D1. With
// date < D1 nothing precedes it and the result is NaN with -1.
std::pair<double, int32_t> DataProxy::seasonValueAt(const algo::SymbolField& record, int32_t date) {
    const std::pair<double, int32_t> none{std::numeric_limits<double>::quiet_NaN(), -1};
    const auto& entries = record.values;
    const auto after = std::upper_bound(entries.begin(), entries.end(), date,
                                        [](int32_t day, const algo::SymbolFieldValue& entry) { return day < entry.tradeDate; });
    if (after == entries.begin()) return none;
    const algo::SymbolFieldValue& entry = *std::prev(after);
    // An entry without values has nothing to give: no value rather than a read past its list.
    if (entry.data.empty()) return none;
    // The second member is the entry's trade date, not the report date stored with the value.
    return {entry.data.back().value, entry.tradeDate};
}

// Turns a four-digit year, 'Q' and a quarter digit into that quarter's last day as yyyymmdd. An
// empty period gives 0, which seasonReportValue reads as "the latest report".
int32_t DataProxy::reportPeriodToDate(const std::string& reportPeriod) {
    if (reportPeriod.empty()) return 0;
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // The string must be exactly six characters: four digits, an upper-case 'Q' and one digit.
    // Anything else, such as a lower-case 'q' or extra characters, throws.
    const bool shaped = reportPeriod.size() == 6 && reportPeriod[4] == 'Q' &&
                        std::all_of(reportPeriod.begin(), reportPeriod.begin() + 4, isDigit) && isDigit(reportPeriod[5]);
    if (!shaped) throw StrategyException("invalid report argument!");
    const int32_t year = std::stoi(reportPeriod.substr(0, 4));
    const int32_t quarter = reportPeriod[5] - '0';
    const int32_t lastDay = (quarter == 2 || quarter == 3) ? 30 : 31;
    // quarter*300 places the month at 3, 6, 9 or 12. For a year Y, Q1 gives Y*10000+300+31 =
    // Y0331, Q2 gives Y0630, Q3 gives Y0930 and Q4 gives Y1231.
    return year * 10000 + quarter * 300 + lastDay;
}

}  // namespace ryn
