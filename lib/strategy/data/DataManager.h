#pragma once
// The process-wide hub of market data and strategy state. It owns the data-host client and the
// bar-host client, keeps the
// latest quotes, bars, accounts and positions that the strategy server sends (each as received
// and as the Python-facing value record), the analyzers' parameters and focus symbols, the
// required bar intervals, and reaches the engine through a weak reference.
//
// One instance at a time, replaceable (resetInstance) by a fresh one for a second run in the same
// process; the replaced instance stops its clients and its preparation thread before it goes.
//
// Threads: the engine's handlers and the Python functions run on the interpreter's thread; the
// engine's bar callback stores bars on the bar-host client's I/O thread; the bar-host client asks
// its owner (this object) for the engine, the pools and the required bars from the I/O thread and
// the back-test preparation thread; the data-host client asks it for the same and for how far the
// required bars reach back. Getters therefore hand out copies made under the store's
// locks, never references into maps that another thread may rehash.
//
// The operations are grouped by concern, each in its own source file:
//   DataManager.cpp             object, lifetime, clients, engine link, symbol checks
//   DataManagerLogin.cpp        login, service endpoints, log set-up
//   DataManagerConversions.cpp  algo records -> Python value records
//   DataManagerState.cpp        quotes, bars, accounts, positions, run state
//   DataManagerAnalyzers.cpp    analyzer parameters and focus sets
//   DataManagerPool.cpp         symbol pools
//   DataManagerMatchDates.cpp   match dates, back-test dates, match interval, session times
//   DataManagerHistory.cpp      history bars, symbol calendar queries, data forwarders
//   DataManagerPreparation.cpp  trade-date preparation, the back-test thread, termination
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/RynAccount.h"
#include "records/RynBackTestResult.h"
#include "records/RynBar.h"
#include "records/RynOrderUpdate.h"
#include "records/RynOverallPosition.h"
#include "records/RynQuote.h"
#include "records/RynRefData.h"
#include "records/RynStrategyPnL.h"
#include "records/RynSymbolPosition.h"
#include "records/algo/Account.h"
#include "records/algo/BarInterval.h"
#include "records/algo/KBar.h"
#include "records/algo/KBarReq.h"
#include "records/algo/OrderUpdate.h"
#include "records/algo/OverallPosition.h"
#include "records/algo/Quote.h"
#include "records/algo/RefData.h"
#include "records/algo/StrategyDynamicParam.h"
#include "records/algo/StrategyDynamicRun.h"
#include "records/algo/StrategyInfo.h"
#include "records/algo/StrategyInitInfo.h"
#include "records/algo/StrategyStaticConf.h"
#include "records/algo/SymbolPosition.h"
#include "records/algo/SymbolPositionList.h"
#include "records/algo/TableField.h"
#include "records/algo/TableFieldInfo.h"
#include "records/algo/UserRouter.h"
#include "strategy/data/AnalyzerValues.h"
#include "strategy/data/BarClientOwner.h"
#include "strategy/data/DataProxyOwner.h"
#include "strategy/data/FieldValueMaps.h"
#include "strategy/data/FocusSymbolSets.h"
#include "strategy/data/PoolReferenceData.h"
#include "strategy/data/RequiredBarIntervals.h"
#include "strategy/data/StrategyEngineLink.h"
#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_SingletonEx.h"

namespace ryn {

class ClientPreparationSteps;
class DataProxy;
class SignalProxy;
class TradeDatePreparation;

class DataManager : public sdkzif::TC_SingletonEx<DataManager>, public BarClientOwner, public DataProxyOwner {
public:
    using RynSymbolPositionPair = std::pair<RynSymbolPosition, RynSymbolPosition>;
    using OverallPositionVisitor = std::function<void(const RynOverallPosition&)>;
    using BarsConsumer = std::function<void(const std::vector<algo::KBar>&)>;
    using QuoteConsumer = std::function<void(const algo::Quote&)>;

    // Position sides: 1 selects the long side, any other value the short side.
    static constexpr int32_t LONG_SIDE = 1;
    static constexpr int32_t SHORT_SIDE = 2;

    // Terminates the data services (both clients, the preparation thread): nothing keeps running
    // for a finished run, and a reset of the singleton leaves no thread of the old instance.
    ~DataManager() override;

    // Installs how the configuration document creates the store (DataManagerCreator); done when
    // the program is loaded. Safe to call more than once.
    static void installCreator();

    // --- Engine link ---
    // The engine, or an empty pointer when it is gone or was never registered.
    std::shared_ptr<StrategyEngineLink> getStrategyProxy() const override;
    // Called by the engine during its data preparation.
    void setStrategyProxy(const std::weak_ptr<StrategyEngineLink>& engine);

    // --- Login and service endpoints ---
    // Logs in on a short-lived "UserLogin" client: request 123 with the password digest, reply
    // 124 within 3000 ms. 0 with `router` filled, else the failing code (9998, 9999 or the
    // reply's code) after a console and ERROR line; `router` is then untouched. The client is
    // stopped before the call returns.
    static int32_t getUserRouterInfoSync(const std::string& user, const std::string& password,
                                         const std::string& token, const std::string& host, int32_t port,
                                         algo::UserRouter& router);
    // md5hex(md5hex(password) + salt), the salt being the configured "password_salt".
    static std::string encodePassword(const std::string& password);
    // Each text "host:port" (empty fields dropped, the port read as decimal or "0x" hex); a text
    // of any other shape leaves that endpoint as it was.
    void setExEndPoint(const std::string& barEndPoint, const std::string& dataEndPoint);
    std::string getBarHost() const { return _barHost; }
    int32_t getBarPort() const { return _barPort; }
    std::string getDataHost() const { return _dataHost; }
    int32_t getDataPort() const { return _dataPort; }
    // Connects the bar-host client with the engine's bar callback.
    void initSignalProxy(const std::string& user, const std::string& host, int32_t port,
                         std::function<void(const algo::KBar&)> barCallback);
    // Connects the bar-host client for the data session, its cache under `barCachePath`.
    void initBarProxy(const std::string& user, const std::string& host, int32_t port, const std::string& barCachePath);
    // The directory of the data session's log files, relative to the working directory.
    static constexpr const char* LOG_DIRECTORY = "log";
    // Sets up the log files under LOG_DIRECTORY once per process: true the first time, false after.
    static bool initLog();
    // The logger's level by name, case-insensitive ("NONE" .. "ZIF"); other names are ignored.
    static void setLogLevel(const std::string& levelName);

    // Connects the data-host client; its local stores under `dataDirectory`. Always true.
    bool initDataProxy(const std::string& user, const std::string& host, int32_t port,
                       const std::string& dataDirectory);
    // The data-host client's base-data rebuild: 0 or its failing code.
    int32_t rebuildDataBase(bool first);
    // The data-host client's rebuild of the required fields: 0 or its failing code.
    int32_t rebuildDataNeeded(bool first);

    // --- Clients ---
    DataProxy& getDataProxy() { return *_dataProxy; }
    SignalProxy& getSignalProxy() { return *_signalProxy; }
    // Stops the preparation (joining its thread) and the bar-host client for good (acts once).
    // The engine's termination calls it second: the preparation's field fetches and their retry
    // pauses end only once the data-host client is stopped.
    void terminateSignalProxy();
    // Stops the preparation and the data-host client for good (acts once). The engine's
    // termination calls it first.
    void terminateDataProxy();
    // An exit was requested: the preparation stops for good (the trade-date wait, the back-test
    // thread and the live pauses end at once, and so do the preparation's fetches); the clients
    // stay connected, and what the strategy still asks while it is told of the exit is fetched
    // with one attempt each (its usual time-out, no retries) until the termination stops them.
    // Any thread.
    void stopForExit();
    // The run must end now (a second Ctrl-C): the preparation stops and both clients stop as the
    // termination stops them, so every request in flight ends at once, the strategy's own too,
    // and every later one is refused with a code: a data call on the exit path raises instead
    // of waiting. The termination still joins the preparation thread. Any thread.
    void stopClientsForExit();
    // Whether the data services were terminated: nothing is prepared any more.
    bool isStopped() const;

    // --- Trade-date preparation (see TradeDatePreparation) ---
    // Makes the date's base data, required fields, bars and daily fields ready: live, with the
    // rebuilds' attempts and messages; in a back-test, bars and fields, then the waiters woken.
    void prepareHistoryData(int32_t tradeDate);
    // The end of the engine's data preparation: the bar-host client's start date and, in a
    // back-test, the preparation thread over the range (once per data manager).
    void startThread(int32_t tradeDate);
    // Stops the preparation and joins its thread.
    void stopThread();
    // Blocks the replay until the date is prepared: 0 (also for a date no trade market trades
    // on), or ENO_DATA_NOT_READY when stopped or when the preparation thread ended without it
    // (it died on an exception: the engine was asked to end the run).
    int32_t waitForTradeDate(int32_t tradeDate);
    // The pause after a failed live rebuild attempt (15000 ms; tests shorten it).
    void setPrepareRetryPauseMs(int64_t milliseconds);

    // --- Symbol checks (the data-host client's) ---
    // The symbol's reference data; an unknown symbol throws "symbol not exist: '<symbol>'".
    algo::RefData checkSymbol(const std::string& symbol) const;
    // As checkSymbol, but an unknown symbol or one whose lotSize is not above 0 throws
    // "Invalid Symbol: '<symbol>'".
    algo::RefData checkTradeSymbol(const std::string& symbol) const;

    // --- Python value conversions (pure; any thread) ---
    static RynQuote toRynQuote(const algo::Quote& quote);
    static RynBar toRynBar(const algo::KBar& bar);
    static std::vector<RynBar> toRynBars(const std::vector<algo::KBar>& bars);
    static RynAccount toRynAccount(const algo::Account& account);
    static RynOverallPosition toRynOverallPosition(const algo::OverallPosition& position);
    static RynSymbolPosition toRynSymbolPosition(const algo::SymbolPosition& position);
    static RynSymbolPositionPair toRynSymbolPositionPair(const algo::SymbolPositionList& positions);
    static RynStrategyPnL toRynStrategyPnL(const algo::StrategyDynamicRun& run);
    static RynOrderUpdate toRynOrderUpdate(const algo::OrderUpdate& update);
    static RynRefData toRynRefData(const algo::RefData& refData);

    // --- State store: setters (engine handlers; setBar also on the I/O thread) ---
    void setQuote(const algo::Quote& quote);
    void setBar(const algo::KBar& bar);
    void setAccount(const algo::Account& account);
    void setOverallPosition(const algo::OverallPosition& position);
    // Replaces the static configuration, the dynamic parameters (parsing each analyzer's custom
    // JSON) and the run state; throws "Strategy no prepareData" (code -2) afterwards when the new
    // configuration requires no bars.
    void setStrategyInfo(const algo::StrategyInfo& info);
    // The start-up data: the strategy information, the accounts, the overall positions and the
    // Python copies of the symbol positions.
    void setStrategyInitInfo(const algo::StrategyInitInfo& initInfo);
    // A full run-state update: every stored symbol position is replaced.
    void setStrategyDynamicRun(const algo::StrategyDynamicRun& run);
    // A partial run-state update: the figures and the listed symbols' positions only.
    void setStrategyDynamicRunEx(const algo::StrategyDynamicRun& run);
    void setRynBackTestResult(const RynBackTestResult& result);

    // --- State store: getters (copies) ---
    // The account id of the account that trades the symbol's market; throws for an invalid
    // symbol and for a market without an account.
    std::string getAccountId(const std::string& symbol) const;
    RynAccount getRynAccountByMarket(const std::string& market) const;
    RynAccount getRynAccountBySymbol(const std::string& symbol) const;
    // An empty bar, after an ERROR line, when the symbol had no bar yet.
    RynBar getRynBar(const std::string& symbol) const;
    // The position under the trade account; an empty trade account picks the lowest one.
    RynOverallPosition getRynOverallPosition(const std::string& symbol, const std::string& tradeAccount) const;
    // Calls `visitor` once per symbol with the position of its lowest trade account.
    void getRynOverallPositions(const OverallPositionVisitor& visitor) const;
    RynStrategyPnL getRynStrategyPnL() const;
    RynBackTestResult getRynBackTestResult() const;
    RynSymbolPosition getRynSymbolPosition(const std::string& symbol, int32_t side) const;
    // The sides with a quantity above zero, long before short per symbol.
    std::vector<RynSymbolPosition> getRynSymbolPositions() const;
    algo::SymbolPosition getSymbolPosition(const std::string& symbol, int32_t side) const;
    bool hasLongPosition(const std::string& symbol) const;
    // The held symbols (either side above zero), ascending.
    std::vector<std::string> getPositionSymbols() const;
    algo::StrategyDynamicParam getStrategyDynamicParam() const;
    algo::StrategyDynamicRun getStrategyDynamicRun() const;

    // --- Analyzer parameters and focus sets ---
    // Stores the parameters and parses each analyzer's custom JSON (see AnalyzerValues).
    void setStrategyDynamicParam(const algo::StrategyDynamicParam& params);
    Json::Value getAnalyzerValue(const std::string& analyzerName, const std::string& key);
    bool isDoubleAnalyseValue(const std::string& analyzerName, const std::string& key);
    bool isIntAnalyseValue(const std::string& analyzerName, const std::string& key);
    bool isStringAnalyseValue(const std::string& analyzerName, const std::string& key);
    std::string printDynamicValue(const std::string& analyzerName);
    // Every symbol must exist ("symbol not exist: '<symbol>'"), else nothing changes.
    void setFocusSymbols(const std::string& analyzerName, const std::set<std::string>& symbols);
    bool isFocusSymbol(const std::string& analyzerName, const std::string& symbol) const;
    // Empties every analyzer's focus set (a new match trade date begins).
    void clearFocusSymbols();
    // The analyzer's focus symbols joined with the held symbols, ascending, each once.
    std::vector<std::string> getFocusAndPositionSymbols(const std::string& analyzerName) const;
    // Every analyzer's focus symbols joined with the held symbols, ascending, each once.
    std::vector<std::string> getAllFocusAndPositionSymbols() const;

    // --- Symbol pools ---
    // Checks a strategy's pool: each set and symbol must have reference data, and a pre-market
    // time must be set; a live futures pool whose pre-market time lies outside 15:00:01 ..
    // 20:59:59 gets a console warning (night trading). In the data session the pool is stored
    // as the static configuration's sets and instruments, unchecked. `analyzerName` is unused.
    void setSymbolPool(const std::vector<std::string>& symbolSets, const std::vector<std::string>& symbols,
                       const std::string& analyzerName);
    // Registers every analyzer's pool with the strategy server through the engine and stores the
    // resolved sets, symbols and trade markets in the static configuration.
    void setSymbolPoolRemote();
    // The analyzer's symbols and the members of its symbol sets at `date`, ascending, each once.
    std::vector<std::string> getSymbolPool(const std::string& analyzerName, int32_t date);
    // The stand-alone data interface: pools are stored unchecked, and field queries fetch what
    // the local store lacks.
    void setDataSessionMode(bool dataSessionMode) { _dataSessionMode = dataSessionMode; }
    bool isDataSessionMode() const { return _dataSessionMode; }
    bool isDataInterfaceMode() const override { return _dataSessionMode; }
    // Every analyzer's symbols with every code that ever belonged to its symbol sets, ascending,
    // each once.
    std::vector<std::string> getHistoryAllSymbolPool();
    // Every analyzer's symbols with the current members of its symbol sets, ascending, each once.
    std::vector<std::string> getAllPoolSymbols();
    // The same symbols as getHistoryAllSymbolPool grouped by the trade market of their reference
    // data, in the order first met; a symbol without reference data is left out (PoolReferenceData).
    std::unordered_map<std::string, std::vector<std::string>> getHistoryAllSymbolPoolByTradeMarket();
    // What the clients' preparation stores: in a back-test the history pool, so that it finds the
    // bars and fields of a code that was a set member during its dates but is none today; in a
    // live run the pool of today. A code without reference data is left out (PoolReferenceData).
    std::vector<std::string> getPreparationSymbols() override;

    // --- Match dates, back-test dates, match interval and session times ---
    // Rebuilds the match dates of the configured period (nothing to do for "D"): the back-test
    // range, or in a live run the engine's trade date to the end of its period.
    void reloadMatchDates();
    // Every date matches with period "D"; otherwise the dates of the last reload.
    bool isMatchDate(int32_t date) const;
    // 0, or 401 in a back-test whose range holds no trading day of one of the trade markets.
    static int32_t checkBackTestDate();
    // Stores the back-test range; an end before the start throws "Please set right backtest param!".
    static void setCustomBackTestParam(int32_t startDate, int32_t endDate);
    // The first configured match interval; a default one (type 0, interval 0) when none is.
    static algo::BarInterval getMatchBarInterval();
    // Seconds of the day of the pre-market (key 2) and closing (key 5) session times; 0 unset.
    static int64_t getMatchBeforeOpenSec();
    static int64_t getMatchCloseSec();
    static algo::StrategyStaticConf getStrategyStaticConf();
    // Timing bars need a span of at least 300 seconds (ticks never qualify).
    static bool supportTimingBar(const algo::BarInterval& interval);
    static bool supportTimingBar(int64_t spanSeconds);
    bool isInRequireBars(int64_t spanSeconds) const { return _requireBars.containsSpan(spanSeconds); }

    // --- Required bars and fields (forwarded to the clients) ---
    // Requires `count` bars of the span (the bar-host client turns it into days, see
    // addBarInterval).
    void setRequireBars(int32_t spanSeconds, int32_t count);
    // Adds the fields to the data-host client's required fields; more than the user's limit in
    // one call throws and adds none.
    void setRequireFields(const std::vector<std::string>& fieldNames);
    // The data-host client's required daily field names (its own set) and daily table-field
    // names (a copy).
    const std::set<std::string>& getRequireDailyFields() const;
    std::set<std::string> getRequireDailyTableFields() const;

    // --- History bars and symbol calendar queries ---
    // The bars (oldest first) aligned to the `count` latest bar slots of the symbol's market at
    // or before `endTime`; an empty slot gets a flat, suspended copy of the bar next to it, with
    // includeLatest the newest bar comes last unchanged. A negative count throws "error count,
    // need positive!!"; a count of 0 with bars throws "Invalid count: ...".
    std::vector<RynBar> fillHistoryBars(const std::vector<RynBar>& bars, const std::string& symbol, int32_t spanSeconds,
                                        int64_t endTime, int32_t count, bool includeLatest);
    std::vector<algo::KBar> fillHistoryBars(const std::vector<algo::KBar>& bars, const std::string& symbol,
                                            int32_t spanSeconds, int64_t endTime, int32_t count, bool includeLatest);
    // The symbol queries throw "symbol not exist: '<symbol>'" for an unknown symbol.
    static int32_t getPrevTradeDateBySymbol(const std::string& symbol, int32_t date, int32_t n, bool skipSuspended);
    static int32_t getTradeDayInterval(const std::string& symbol, int32_t date1, int32_t date2, bool skipSuspended);
    static bool isListed(const std::string& symbol, int32_t date);
    static bool isST(const std::string& symbol, int32_t date);
    static bool isSuspend(const std::string& symbol, int32_t date);
    static bool isNotTradingDay(const std::string& symbol, int32_t date);
    static int32_t getLastUnsuspendedDate(const std::string& symbol, int32_t date);
    // Adjusts prices dated by trade dates: backward (older prices divided by later factors) or
    // forward; false on empty input or lists of different lengths.
    static bool processAdjusting(const std::string& symbol, const std::vector<int32_t>& dates,
                                 const std::vector<double>& prices, std::vector<double>& adjusted, bool backward);

    // --- Data queries (forwarded to the clients) ---
    // Bars of the request from the local bar cache only, oldest first: 0, or the code of a day
    // that could not be read.
    int32_t getBarsByReq(const algo::KBarReq& request, std::vector<algo::KBar>& bars);
    int32_t getRangeDaysBars(int32_t startDate, int32_t endDate, const std::string& symbol, int32_t spanSeconds,
                             int32_t priceMode, const BarsConsumer& consumer, bool skipSuspended);
    int32_t getTradeDayBars(int32_t tradeDate, const std::vector<std::string>& symbols, int32_t spanSeconds,
                            const BarsConsumer& consumer);
    int32_t getTradeDayQuotes(int32_t tradeDate, const std::string& symbol, const QuoteConsumer& consumer);
    std::vector<std::string> getAppointedSymbols(const std::string& code, int32_t date);
    // date -> rate of the rate type and currency pair from the start to the end date.
    std::map<int32_t, double> getExchangeRate(int32_t startDate, int32_t endDate, int32_t rateType,
                                              int32_t currencyPair);
    // Field values in the maps of FieldValueMaps.h (see DataProxy).
    void getFieldsOneDay(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                         int32_t tradeDate, SymbolFieldValues& result);
    void getFieldsCountDays(const std::string& symbol, const std::vector<std::string>& fields, int32_t tradeDate,
                            int32_t count, DateFieldValues& result);
    void getFieldsRangeDays(const std::string& symbol, const std::vector<std::string>& fields, int32_t startDate,
                            int32_t endDate, DateFieldValues& result);
    void getFieldsOneSeason(const std::vector<std::string>& symbols, const std::vector<std::string>& fields,
                            int32_t tradeDate, const std::string& reportPeriod, SeasonFieldValues& result);
    void getTableFieldOneDay(const std::string& symbol, const std::string& field, int32_t tradeDate,
                             algo::TableFieldInfo& description, algo::TableField& table);
    void getTableFieldCountDays(const std::string& symbol, const std::string& field, int32_t tradeDate,
                                int32_t count, algo::TableFieldInfo& description, algo::TableField& table);
    void getTableFieldRangeDays(const std::string& symbol, const std::string& field, int32_t startDate,
                                int32_t endDate, algo::TableFieldInfo& description, algo::TableField& table);
    // The members of each symbol set at the date.
    void getTradingCodes(const std::vector<std::string>& symbolSets, int32_t date,
                         std::map<std::string, std::vector<std::string>>& members);
    // How a field is read: UNKNOWN_FIELD for an unknown field, TABLE_FIELD for a table field
    // (kinds 10 and 11), SERIES_FIELD otherwise.
    static constexpr int32_t UNKNOWN_FIELD = 0;
    static constexpr int32_t SERIES_FIELD = 1;
    static constexpr int32_t TABLE_FIELD = 2;
    static int32_t getFieldDataType(const std::string& fieldName);

    // --- The clients' questions (BarClientOwner, DataProxyOwner) ---
    // The bar-host client's largest number of required days of bars.
    int32_t getBarPrepareDays() const;
    int32_t getPrepareCount() override { return getBarPrepareDays(); }
    std::vector<std::string> getPoolTradeMarkets() override;
    std::vector<std::string> getTradeMarkets() override;
    std::vector<algo::BarInterval> getRequireBars() override;
    void addBarInterval(int32_t barType, int32_t interval, int32_t count) override;

private:
    friend class sdkzif::CreateSharedPtr<DataManager>;
    DataManager();

    // "<strategy id>" of the static configuration: the start of every ERROR line of the store.
    static std::string strategyIdPrefix();
    // The parts of the setters that run with _positionMutex held.
    void setStrategyInfoLocked(const algo::StrategyInfo& info);
    void setAccountLocked(const algo::Account& account);
    void setOverallPositionLocked(const algo::OverallPosition& position);
    void storeRynSymbolPositionsLocked(const std::map<std::string, algo::SymbolPositionList>& positions);
    RynAccount rynAccountOfIdLocked(const std::string& accountId) const;
    // The configured analyzers' symbols, then the members of their symbol sets: every code that
    // ever belonged to them when `everMember`, else those that belong to them now.
    std::vector<std::string> poolInOrderMet(bool everMember);
    // Set code -> member codes at `date` (0: every date), every code ever added when `keepEveryCode`.
    std::map<std::string, std::vector<std::string>> tradingCodesOf(const std::vector<std::string>& symbolSets,
                                                                   int32_t date, bool keepEveryCode);
    std::string accountIdOfMarket(const std::string& tradeMarket, const std::string& symbol) const;

    // Latest quote and bar per symbol, as received and as value records. Bars arrive on the
    // bar-host client's I/O thread while the interpreter's thread reads them.
    mutable std::mutex _marketMutex;
    std::unordered_map<std::string, algo::Quote> _quotes;
    std::unordered_map<std::string, algo::KBar> _bars;
    std::unordered_map<std::string, RynQuote> _rynQuotes;
    std::unordered_map<std::string, RynBar> _rynBars;

    // Accounts, positions and the strategy's run state. The start-up data stores several of them
    // under one hold of the lock, so a reader never sees half of it.
    mutable std::mutex _positionMutex;
    std::unordered_map<std::string, algo::Account> _accounts;
    std::unordered_map<std::string, algo::Account> _marketAccounts;
    std::unordered_map<std::string, RynAccount> _rynAccounts;
    std::unordered_map<std::string, std::map<std::string, algo::OverallPosition>> _overallPositions;
    std::unordered_map<std::string, std::map<std::string, RynOverallPosition>> _rynOverallPositions;
    std::unordered_map<std::string, RynSymbolPositionPair> _rynSymbolPositions;
    algo::StrategyDynamicParam _dynamicParam;
    algo::StrategyDynamicRun _dynamicRun;
    RynStrategyPnL _strategyPnL;
    RynBackTestResult _backTestResult;

    AnalyzerValues _analyzerValues;
    FocusSymbolSets _focusSymbols;
    RequiredBarIntervals _requireBars;
    // Written by a reload on the interpreter's thread, read there by the market-data handlers.
    std::unordered_set<int32_t> _matchDates;
    std::atomic<bool> _dataSessionMode{false};
    PoolReferenceData _poolReferenceData;

    // External endpoints of the selected node; written during start-up on the interpreter's
    // thread, before any client of this object exists.
    std::string _barHost;
    int32_t _barPort = 0;
    std::string _dataHost;
    int32_t _dataPort = 0;

    mutable std::mutex _engineMutex;
    std::weak_ptr<StrategyEngineLink> _strategyProxy;

    std::atomic<bool> _signalProxyTerminated{false};
    std::atomic<bool> _dataProxyTerminated{false};

    // Declared last: destroyed first, so that no client callback reaches destroyed members. The
    // preparation works on the clients, so it comes after them; its stop flag, raised once by the
    // termination and never cleared, ends the preparation for good.
    std::unique_ptr<DataProxy> _dataProxy;
    std::unique_ptr<SignalProxy> _signalProxy;
    std::unique_ptr<ClientPreparationSteps> _preparationSteps;
    std::unique_ptr<TradeDatePreparation> _preparation;
};

}  // namespace ryn
