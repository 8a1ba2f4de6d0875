#pragma once
// The client of the data host: base data (markets, trading days, reference data, ex-rights
// factors, field definitions, set members, exchange rates), daily fields, daily table fields and
// season fields. Every request is a synchronous request on one remote client named "DataProxy";
// what arrives is handed to the process stores (calendar, ex-rights, reference data, field
// definitions) or written to the local store (DataHelper) under the data directory, from which
// the queries answer.
//
// Threads: initDataProxy, the requests, the rebuilds and the queries run on the caller's thread
// (the interpreter's thread, or the data manager's back-test preparation thread); the connection
// callbacks run on the I/O thread and never wait for a request. stop may come from any thread.
//
// The data manager that owns this object gives it the engine and the symbol pools
// (DataProxyOwner); without an engine a lost connection is only logged.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "event/Event.h"
#include "event/ProcessEvent.h"
#include "records/algo/ConstIndexInfo.h"
#include "records/algo/DailyFieldReq.h"
#include "records/algo/DailyFieldRsp.h"
#include "records/algo/DataBase.h"
#include "records/algo/DataConstIndexInfo.h"
#include "records/algo/FieldFrame.h"
#include "records/algo/RefData.h"
#include "records/algo/SymbolField.h"
#include "records/algo/TableField.h"
#include "strategy/data/DataProxyOwner.h"
#include "strategy/store/DataHelper.h"

namespace ryn {

class RemoteEventClient;

class DataProxy : public ProcessEvent<DataProxy> {
public:
    // Request and response ids of the data host.
    static constexpr int32_t BASE_DATA_REQ = 3450;
    static constexpr int32_t BASE_DATA_RSP = 3451;
    static constexpr int32_t SEASON_FIELD_REQ = 3452;
    static constexpr int32_t SEASON_FIELD_RSP = 3453;
    static constexpr int32_t DAILY_FIELD_REQ = 3454;
    static constexpr int32_t DAILY_FIELD_RSP = 3455;
    static constexpr int32_t DAILY_TABLE_FIELD_REQ = 3456;
    static constexpr int32_t DAILY_TABLE_FIELD_RSP = 3457;
    static constexpr int32_t SEASON_TABLE_FIELD_REQ = 3458;
    static constexpr int32_t SEASON_TABLE_FIELD_RSP = 3459;

    explicit DataProxy(DataProxyOwner& owner);
    ~DataProxy() override;

    DataProxy(const DataProxy&) = delete;
    DataProxy& operator=(const DataProxy&) = delete;

    // Keeps the data directory, initialises the local store under it and starts connecting to the
    // data host (heartbeat on). Always true: connection failures arrive through the callbacks.
    // A second call puts a new client in place of the first.
    bool initDataProxy(const std::string& userName, const std::string& host, int32_t port,
                       const std::string& dataDirectory);
    // Stops the client for good and sets the stop flag; a second call only sets the flag.
    void stop();
    bool isStopped() const { return _stopped.load(); }

    // --- Connection callbacks (I/O thread) ---
    virtual void onNetEvent(const EventPtr& event);
    virtual void onConnect(bool connected);
    virtual void onNetError(int32_t code, const std::string& message);
    virtual void onConnected();
    // A closed connection ends a back-test through the engine; a live run reconnects by itself.
    virtual void onClose();

    // --- Base data ---

    // Fetches the base data (or, when the data host has the local version, reloads the local
    // copy) and hands it to the stores. 0, 11 (undecodable local or delivered data), 13 (bar
    // cache not removable), 9998 / 9999 (request), or the data host's result code.
    int rebuildDataBase(bool first);
    // Empties the K-bar cache when a known bar data version changed: 0 or 13.
    int rebuildBarData(const std::string& lastVersion, const std::string& currentVersion);
    // Replaces the set members (code -> its dated changes).
    void setConstIndexInfo(const algo::DataConstIndexInfo& sets);

    // --- Set members ---

    // For each code, ascending: its members at the date (every change when the date is 0)
    // replace result[code]; a code without members gets no entry. With `includeAll` every member
    // ever named counts. Throws StrategyException for a code that is not known.
    void getTradingCodes(const std::set<std::string>& codes, int32_t tradeDate,
                         std::map<std::string, std::vector<std::string>>& result, bool includeAll);
    void getTradingCodes(const std::vector<std::string>& codes, int32_t tradeDate,
                         std::map<std::string, std::vector<std::string>>& result, bool includeAll);

    // --- Daily fields fetched into the local store (under the fetch mutex) ---
    int fetchDailyField(const std::vector<std::string>& symbols, int32_t tradeDate, const std::string& field);
    int fetchDailyTableField(const std::vector<std::string>& symbols, int32_t tradeDate, const std::string& field);
    int getDailyFieldSync(const algo::DailyFieldReq& request, algo::DailyFieldRsp& response);
    int getDailyTableFieldSync(const algo::DailyFieldReq& request,
                               std::unordered_map<std::string, algo::FieldFrame>& rows);

    // --- Accessors ---
    const std::set<std::string>& getRequireDailyFields() const { return _requireDailyFields; }
    std::set<std::string> getRequireDailyTableFields() const { return _requireDailyTableFields; }
    std::vector<algo::RefData> getProducts() const;
    DataHelper& getDataHelper() { return _dataHelper; }
    const std::string& getDataDirectory() const { return _dataDirectory; }
    int32_t getLastPrepareFieldDate() const { return _lastPrepareFieldDate.load(); }
    // The client's host ":" port; empty before initDataProxy and after stop.
    std::string getEndpoint() const;

private:
    std::shared_ptr<RemoteEventClient> currentClient() const;
    // A request event of the id with the tag, the configured user and a fresh request id.
    static EventPtr makeRequest(int32_t requestId, const std::string& tag);
    // The tag of field requests: the calling thread's id directly followed by the time in ms.
    static std::string requestTag();
    // Sends the request and waits up to the configured time-out for the response: 0, 9998
    // (no client, or not a request), 9999 (timed out).
    int32_t requestSync(const EventPtr& request, int32_t responseId, EventPtr& response) const;
    // The request head and result checks of both daily fetches: 0 with the response's payload,
    // or the request's or the data host's code (logged, `operation` naming the fetch).
    int requestDailyPayload(int32_t requestId, const algo::DailyFieldReq& request, const char* operation,
                            std::string& payload);
    // Base data handed to every store in order; `startMs` (steady clock) dates the log line.
    void handOverBaseData(const algo::DataBase& base, int64_t startMs);
    // Runs `action` holding the local store's lock.
    template <typename Action>
    auto storeLocked(Action action) {
        std::lock_guard<std::mutex> lock(_storeMutex);
        return action();
    }

    DataProxyOwner& _owner;
    std::atomic<int32_t> _lastPrepareFieldDate{0};
    std::string _dataDirectory;
    mutable std::mutex _clientMutex;  // guards _client: stop may come from another thread
    std::shared_ptr<RemoteEventClient> _client;
    std::mutex _fetchMutex;  // serialises the daily fetches and guards the code map
    std::unordered_map<std::string, algo::ConstIndexInfo> _codeMap;
    mutable std::mutex _productsMutex;
    std::vector<algo::RefData> _products;
    // The local store has no lock of its own: the back-test preparation thread writes it while
    // the interpreter's thread queries it. Taken after the fetch mutex when both are held.
    std::mutex _storeMutex;
    DataHelper _dataHelper;
    std::set<std::string> _requireSeasonFields;
    std::set<std::string> _requireDailyFields;
    std::set<std::string> _requireDailyTableFields;
    std::set<std::string> _requireSeasonTableFields;
    std::set<std::string> _requireAllFields;
    std::unordered_map<std::string, std::unordered_map<std::string, algo::SymbolField>> _seasonFieldCache;
    std::unordered_map<std::string, std::unordered_map<std::string, algo::TableField>> _seasonTableCache;
    const algo::SymbolField _emptySeasonField;
    const algo::TableField _emptySeasonTable;
    std::atomic<bool> _stopped{false};
};

}  // namespace ryn
