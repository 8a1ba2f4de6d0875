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
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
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
#include "records/algo/SeasonFieldRsp.h"
#include "records/algo/SymbolField.h"
#include "records/algo/TableField.h"
#include "records/algo/TableFieldInfo.h"
#include "records/algo/TableFieldRsp.h"
#include "strategy/data/ConsoleProgress.h"
#include "strategy/data/DataProxyOwner.h"
#include "strategy/data/FieldValueMaps.h"
#include "strategy/data/PreparationRequests.h"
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
    // Sets the stop flag: the field preparation and its pauses end, a first pass's open console
    // line ends with "terminate" and the preparation's request in flight (daily fields, and in a
    // live run's trade-date switch the base data and the season fields) ends unanswered; the
    // client stays for the strategy's requests (an exit request).
    void stopFetching();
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
    // cache not removable), 9998 / 9999 (request), or the data host's result code. Every rebuild
    // but the first is the per-date preparation's: an exit request ends its request at once.
    int rebuildDataBase(bool first);
    // Empties the K-bar cache when a known bar data version changed: 0 or 13.
    int rebuildBarData(const std::string& lastVersion, const std::string& currentVersion);
    // Empties the K-bar cache, logging the reason first: 0 or 13.
    int emptyBarCache(const std::string& reason);
    // Replaces the set members (code -> its dated changes).
    void setConstIndexInfo(const algo::DataConstIndexInfo& sets);

    // --- Symbol checks and contract expansion ---

    // The symbol's reference data; StrategyException "symbol not exist: '<symbol>'" when unknown.
    algo::RefData checkSymbol(const std::string& symbol) const;
    // checkSymbol for each symbol, ascending; the first unknown one throws.
    void checkSymbols(const std::set<std::string>& symbols) const;
    // The reference data of a tradable symbol: StrategyException "Invalid Symbol: '<symbol>'"
    // when unknown or when its lot size is not positive.
    algo::RefData checkSymbolValid(const std::string& symbol) const;
    // Whether the field's definition lists the symbol's market; throws as checkSymbol.
    bool isFieldSupportSymbol(const std::string& symbol, const std::string& field) const;
    // A symbol set: a text ending with ".SET".
    static bool isSymbolSet(const std::string& symbol);
    // The contracts that an appointed code names at the date: a continuous-contract code (Z0, Z1,
    // M0, M1, M3, M6: the members of "MI.SET" containing the code) or a delivery month (Y1 to
    // Y12: per product, this year's contract of that month while it trades, else next year's
    // once listed). Any other code throws "appointed contract set not exist: '<code>'".
    std::vector<std::string> getAppointedSymbols(const std::string& code, int32_t date);

    // --- Season fields (report-period data), cached per symbol and field ---

    // Symbol -> the update time of the copy already held (0: none).
    using UpdateTimes = std::map<std::string, int64_t>;

    // One request for the symbols' records of a season field / season table field: 0 (an empty
    // payload delivers nothing), 9998 / 9999, the data host's code, or 11 when it does not decode.
    int getSeasonFieldsSync(const std::string& field, const UpdateTimes& times, algo::SeasonFieldRsp& response,
                            DataRequester requester = DataRequester::strategy);
    int getSeasonTableFieldsSync(const std::string& field, const UpdateTimes& times, algo::TableFieldRsp& response,
                                 DataRequester requester = DataRequester::strategy);
    // Start-up: the local copies first, the data host for what is newer; both go to the cache.
    int rebuildSeasonField(const std::string& field, const std::vector<std::string>& symbols);
    int rebuildSeasonTableField(const std::string& field, const std::vector<std::string>& symbols);
    // Later dates: the data host only, asked from the cached update times. They are the per-date
    // preparation's requests: an exit request ends them at once.
    int updateSeasonField(const std::string& field, const std::vector<std::string>& symbols);
    int updateSeasonTableField(const std::string& field, const std::vector<std::string>& symbols);
    // The above for every required field and every pool symbol; the first failure stops.
    int rebuildSeasonFields();
    int rebuildSeasonTableFields();
    int updateSeasonFields();
    int updateSeasonTableFields();

    // The value of the latest entry of the record dated on or before `date` with that entry's
    // date; (quiet NaN, -1) when there is none, or when the entry holds no value.
    static std::pair<double, int32_t> seasonValueAt(const algo::SymbolField& record, int32_t date);
    // Copies of the cached records (the empty record when nothing is cached).
    algo::SymbolField getSeasonField(const std::string& symbol, const std::string& field) const;
    algo::TableField getSeasonTableField(const std::string& symbol, const std::string& field) const;
    // The value of the latest entry dated on or before `date` with that entry's date; (quiet NaN,
    // -1) when there is none, or when the entry holds no value.
    std::pair<double, int32_t> getSeasonFieldValue(const std::string& symbol, const std::string& field,
                                                   int32_t date) const;
    // "2019Q2" -> 20190630 (year, "Q", one digit); "" -> 0; any other text throws
    // "invalid report argument!".
    static int32_t reportPeriodToDate(const std::string& reportPeriod);

    // --- Set members ---

    // For each code, ascending: its members at the date (every change when the date is 0)
    // replace result[code]; a code without members gets no entry. With `includeAll` every member
    // ever named counts. Throws StrategyException for a code that is not known.
    void getTradingCodes(const std::set<std::string>& codes, int32_t tradeDate,
                         std::map<std::string, std::vector<std::string>>& result, bool includeAll);
    void getTradingCodes(const std::vector<std::string>& codes, int32_t tradeDate,
                         std::map<std::string, std::vector<std::string>>& result, bool includeAll);

    // --- Daily fields fetched into the local store (under the fetch mutex) ---
    // The requester tells the preparation's fetches, which an exit request ends at once, from the
    // strategy's (PreparationRequests.h).
    int fetchDailyField(const std::vector<std::string>& symbols, int32_t tradeDate, const std::string& field,
                        DataRequester requester = DataRequester::strategy);
    int fetchDailyTableField(const std::vector<std::string>& symbols, int32_t tradeDate, const std::string& field,
                             DataRequester requester = DataRequester::strategy);
    int getDailyFieldSync(const algo::DailyFieldReq& request, algo::DailyFieldRsp& response,
                          DataRequester requester = DataRequester::strategy);
    int getDailyTableFieldSync(const algo::DailyFieldReq& request,
                               std::unordered_map<std::string, algo::FieldFrame>& rows,
                               DataRequester requester = DataRequester::strategy);

    // --- Field queries: the local store and the season caches, after checkFields ---

    // The symbols, in the given order, that the store lacks for the field at the date and that
    // are worth asking for: the field covers their market and they are listed (or a symbol set);
    // with `checkTradingDay` the date must also be a trading day of their market. A store
    // failure gives an empty list.
    std::vector<std::string> getSymbolsFieldNotInLocal(const std::vector<std::string>& symbols, int32_t tradeDate,
                                                       const std::string& field, bool checkTradingDay);
    // Missing values are quiet NaNs. Misuse throws StrategyException; entries added before stay.
    void getFieldsOneDay(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                         int32_t tradeDate, SymbolFieldValues& result);
    // Up to `count` trading days ending with the trade date.
    void getFieldsCountDays(const std::string& symbol, const std::vector<std::string>& fields, int32_t tradeDate,
                            int32_t count, DateFieldValues& result);
    void getFieldsRangeDays(const std::string& symbol, const std::vector<std::string>& fields, int32_t startDate,
                            int32_t endDate, DateFieldValues& result);
    // Season fields at the trade date, of the report period ("2018Q2"; "" for the latest).
    void getFieldsOneSeason(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                            int32_t tradeDate, const std::string& reportPeriod, SeasonFieldValues& result);

    // Table fields: the description is filled from the field's definition when it has no
    // columns; the rows found are added to the table in date order.
    void getDailyTableFieldOneFromLocal(const std::string& symbol, const std::string& field, int32_t tradeDate,
                                        algo::TableField& table);
    void getTableFieldOneDay(const std::string& symbol, const std::string& field, int32_t tradeDate,
                             algo::TableFieldInfo& description, algo::TableField& table);
    void getTableFieldCountDays(const std::string& symbol, const std::string& field, int32_t tradeDate,
                                int32_t count, algo::TableFieldInfo& description, algo::TableField& table);
    void getTableFieldRangeDays(const std::string& symbol, const std::string& field, int32_t startDate,
                                int32_t endDate, algo::TableFieldInfo& description, algo::TableField& table);

    // date -> rate of the rate type and currency pair from the start date to the end date.
    std::map<int32_t, double> getExchangeRate(int32_t startDate, int32_t endDate, int32_t rateType,
                                              int32_t currencyPair);

    // --- Field requirements and day-by-day preparation ---

    // Adds the names to the required fields; more names in one call than the user's limit
    // throws StrategyException (343's message) and adds none.
    void setRequireFields(const std::vector<std::string>& fields);
    // `first`: sorts the required fields by kind (a name without definition throws
    // "unsupport field: <name>"), drops the daily stores whose definition changed and rebuilds
    // the season caches. Otherwise updates the season caches. 0 or the first failing code.
    int rebuildDataNeeded(bool first);
    // Remove the local daily / daily table files of the fields whose definition changed.
    int rebuildDailyField();
    int rebuildDailyTableField();
    // Throws StrategyException for a field that was not required; in the data interface also
    // fetches the values the store lacks for those days.
    void checkFields(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                     const std::vector<int32_t>& tradeDates);
    // Fetches the daily and daily table fields of the pool symbols for the days before the trade
    // date (the first time as far back as the required bars reach) and, in a back-test, the
    // trade date itself.
    void prepareHistoryDailyFieldData(int32_t tradeDate);
    // Fetches what the store lacks of each field at the date, retrying as the data host asks.
    // 0; 1 when the engine is gone; the registry's code for a field without definition.
    int prepareTradeDateFieldData(int32_t tradeDate, const std::set<std::string>& fields,
                                  const std::vector<std::string>& symbols);
    // Where the first pass's console output goes: standard output, unless a test records it.
    void setProgressWriter(ConsoleProgress::Writer writer) { _progress.setWriter(std::move(writer)); }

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
    // (no client, or not a request; the preparation's request once it was stopped), 9999 (timed
    // out; the preparation's request that an exit request ended).
    int32_t requestSync(const EventPtr& request, int32_t responseId, EventPtr& response,
                        DataRequester requester = DataRequester::strategy);
    // The request head and result checks of both daily fetches: 0 with the response's payload,
    // or the request's or the data host's code (logged, `operation` naming the fetch).
    int requestDailyPayload(int32_t requestId, const algo::DailyFieldReq& request, const char* operation,
                            std::string& payload, DataRequester requester);
    // The request head and result checks of both season requests: 0 with the payload, or the
    // request's or the data host's code (logged).
    int requestSeasonPayload(int32_t requestId, const std::string& field, const UpdateTimes& times,
                             std::string& payload, DataRequester requester);
    // Update times of the supported symbols from their cached records.
    template <typename Cache>
    UpdateTimes cachedUpdateTimes(const Cache& cache, const std::string& field, const std::vector<std::string>& symbols);
    // The days of a preparation pass: up to `count` trading days before the date in every pool
    // market and, in a back-test, the date itself; ascending.
    std::set<int32_t> fieldPreparationDays(int32_t tradeDate, int32_t count);
    // The first pass of the process reaches back as far as the required bars; later passes
    // prepare the last trading day before the date.
    void prepareFirstFieldPass(int32_t tradeDate, const std::set<std::string>& fields,
                               const std::vector<std::string>& symbols);
    void prepareLaterFieldPass(int32_t tradeDate, const std::set<std::string>& fields,
                               const std::vector<std::string>& symbols);
    // One field of one date, fetched until it settles (stored, skipped or stopped): 0, or 1
    // when the engine is gone.
    int fetchFieldUntilSettled(int32_t tradeDate, const std::string& field, int32_t kind,
                               const std::vector<std::string>& missing);
    // The warnings of one more timed-out fetch: the custom message, a forced reconnect every few
    // time-outs, the exit request past the retry count. False when the engine is gone.
    bool warnAfterFieldTimeout(const std::string& message, int32_t timeouts);
    // Sleeps for the time unless stop comes first: false when stopped.
    bool pauseUnlessStopped(int64_t milliseconds);
    // One symbol's daily field values at each of the days (ascending) set into result[day], NaN
    // where nothing is stored; one store read per field covers all the days. Throws "get daily
    // field value fail!" when the store fails.
    void readDailyFieldsOfDays(const std::string& symbol, const std::vector<std::string>& dailyFields,
                               const std::vector<int32_t>& days, DateFieldValues& result);
    // Fetches, for each date, what the store lacks of the field (data interface only).
    void fetchMissingForQuery(const std::vector<std::string>& symbols, const std::string& field,
                              const std::vector<int32_t>& tradeDates, bool table);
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
    // True until this client's first preparation pass has run to its end: the store then holds
    // every day the required bars reach back to, and later passes add one day each. It goes with
    // the client, so a fresh data manager in the same process prepares its fields again.
    std::atomic<bool> _fieldFirstIn{true};
    // The console output of the first pass: ended by a stop from any thread.
    ConsoleProgress _progress;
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
    // Guards the season caches: the preparation thread updates them while queries read them.
    mutable std::mutex _seasonMutex;
    std::unordered_map<std::string, std::unordered_map<std::string, algo::SymbolField>> _seasonFieldCache;
    std::unordered_map<std::string, std::unordered_map<std::string, algo::TableField>> _seasonTableCache;
    const algo::SymbolField _emptySeasonField;
    const algo::TableField _emptySeasonTable;
    std::atomic<bool> _stopped{false};
    // The preparation's field requests: an exit request ends the one in flight.
    PreparationRequests _preparationRequests;
    // Wakes the preparation's pauses at stop.
    std::mutex _stopMutex;
    std::condition_variable _stopCondition;
    // Set when the preparation forces a reconnect that a close follows (forceOwnReconnect), so
    // that this close does not end a back-test; every close takes it back.
    std::atomic<bool> _ownReconnect{false};
};

}  // namespace ryn
