#pragma once
// The process-wide configuration document of a strategy run.
//
// A run fills it once on the starting thread (loadConfig or parseConfigJson, then init), stores
// the login's user router, and afterwards every thread reads it. Two kinds of member live here:
//
// * Configuration values (the public members of ConfigurationValues): set by the parse on the
//   starting thread before the engine starts its threads and only read afterwards, so they need
//   no lock.
//
// * Run parameters (private, reached through the locked accessors): the Python side may set them
//   at any time, also while the engine's threads read them, so every access holds one mutex and
//   readers get copies. Who reads what:
//     - staticConf (match intervals, commission, session times of prepareData): replaced by the
//       strategy information on the interpreter's thread; read by the engine (interpreter's
//       thread: bar subscription, daily close, error-line prefix) and by the data services'
//       back-test preparation thread (the bars it must prepare).
//     - btParam (dates, slippage, commission, match intervals, cash per market): replaced by the
//       back-test information on the interpreter's thread; read by the engine's back-test start
//       and by the back-test preparation thread (the date range).
//     - matchTimes: read by the engine's match-time test on the interpreter's thread.
//     - symbol pools: read by the data services on the interpreter's thread and on the back-test
//       preparation thread (visitSymbolSets, visitSymbols).
//     - algoParam, matchPeriod, router: read on the interpreter's thread and by the data
//       services.
//
// Directories are built with the path join helper and end with '/' once a configuration has
// been parsed, so that file names can be appended to them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/DateUtil.h"
#include "records/AlgoParam.h"
#include "records/algo/BackTestParam.h"
#include "records/algo/StrategyStaticConf.h"
#include "records/algo/UserRouter.h"
#include "strategy/config/ConfigurationValues.h"
#include "util/TC_CreatePolicy.h"
#include "util/TC_LifetimePolicy.h"
#include "util/TC_SingletonEx.h"

namespace ryn {

class StaticConfigManager
    : public sdkzif::TC_SingletonEx<StaticConfigManager, sdkzif::CreateSharedPtr,
                                    sdkzif::DefaultLifetimeEx, std::shared_ptr>,
      public ConfigurationValues {
public:
    // One match time range in parsed form.
    struct MatchTimeRange {
        int32_t startHour = 0;
        int32_t startMinute = 0;
        int32_t endHour = 0;
        int32_t endMinute = 0;
    };

    // The symbols an analyzer configured: names of symbol sets, and single symbols.
    struct AnalyzerSymbols {
        std::vector<std::string> symbolSets;
        std::vector<std::string> symbols;
    };

    using SymbolListVisitor =
        std::function<void(const std::string& analyzerName, const std::vector<std::string>& list)>;

    // Keys of the session-time map (mstClockSec of the static configuration's prepareData).
    static constexpr int32_t PRE_MARKET_CLOCK_KEY = 2;
    static constexpr int32_t CLOSING_CLOCK_KEY = 5;

    ~StaticConfigManager() override;

    // Makes sure the process's market-data store exists (DataManagerCreator); returns true.
    bool init();

    // Reads the file and parses it with the file's directory ("./" for a bare name).
    void loadConfig(const std::string& fileName);

    // Fills the document from the JSON text; `directory` is the configuration directory, kept
    // as given in confDir, under which the "logs" and "data" directories lie ("data" is made
    // when missing). Raises StrategyException for a text that does not parse (its secrets
    // shown as "***") and for a missing or too short "instance_id"; the JSON library's
    // conversion errors pass through. The values are stored only once the whole text has been
    // read: a parse that raises leaves the document as it was, so that a corrected start after a
    // failed one begins from the same document as a first start.
    void parseConfigJson(const std::string& directory, const std::string& text);

    std::string getStrategyId() const { return instanceId; }
    std::string getDataPath() const { return dataDir; }
    std::string getConfPath() const { return confDir; }
    // The instance id in a back-test, else the empty text: the resource name of engine events.
    std::string getEventResName() const { return backTest ? instanceId : std::string(); }

    // The login's answer (user record and server nodes).
    void setUserRouter(const algo::UserRouter& userRouter);
    algo::UserRouter getUserRouter() const;

    // --- Run parameters set by the strategy (Python init_param, GlobalBase) ---

    // Back-test dates (yyyymmdd), kept as decimal texts in the back-test parameters; a text that
    // the server stored is read with the framework's tolerant int parser.
    void setBTStartDate(int32_t date);
    int32_t getBTStartDate() const;
    void setBTEndDate(int32_t date);
    int32_t getBTEndDate() const;

    void setBTSlippage(int32_t slippage);
    int32_t getBTSlippage() const;

    // The rate is kept × 10000 in both the back-test and the live copy; the getter reads the
    // back-test copy in a back-test and the live copy otherwise.
    void setCommission(double rate);
    double getCommission() const;

    // The first match interval: 0 ticks, below a day whole minutes, else whole days (the
    // remainder is dropped). The list is copied to the back-test parameters.
    void setMatchInterval(int64_t seconds);
    // Raises "can't get any match info!!" while there is no match interval.
    int64_t getMatchInterval() const;

    // Replaces the first match interval's ranges (start "HH:MM" -> end "HH:MM") and appends the
    // parsed ranges to the match times; a pair that does not parse is logged and skipped.
    void setMatchTimeRanges(const std::map<std::string, std::string>& ranges);
    // Raises "can't get any match info!!" while there is no match interval.
    std::map<std::string, std::string> getMatchTimeRanges() const;
    std::vector<MatchTimeRange> getMatchTimes() const;

    // "HH:MM" with hours 0..23 and minutes 0..59, kept as seconds after midnight; anything else
    // raises "Please set right pre market time param!" / "Please set right closing time param!".
    void setPreMarketTime(const std::string& hoursAndMinutes);
    void setClosingTime(const std::string& hoursAndMinutes);
    // The time as two-digit hours ":" two-digit minutes; an unset time is stored as 0 and reads
    // "00:00".
    std::string getPreMarketTime();
    std::string getClosingTime();

    // The directory of the local bar cache under the data directory, made when missing.
    std::string getBarDataPath() const;

    // Parameters of algorithmic orders.
    void setAlgoParam(const AlgoParam& param);
    AlgoParam getAlgoParam() const;

    // Which trading days are match days ({ "D", 1 }: every one).
    void setMatchPeriod(const MatchPeriod& period);
    MatchPeriod getMatchPeriod() const;

    // Per-analyzer symbols; an analyzer without an entry reads as empty lists.
    void setSymbolSets(const std::string& analyzerName, const std::vector<std::string>& symbolSets);
    void setSymbols(const std::string& analyzerName, const std::vector<std::string>& symbols);
    std::vector<std::string> getSymbolSets(const std::string& analyzerName) const;
    std::vector<std::string> getSymbols(const std::string& analyzerName) const;
    // Calls the visitor with every analyzer's name and a copy of its list. The visitor runs
    // without the lock held, so it may use the document.
    void visitSymbolSets(const SymbolListVisitor& visitor) const;
    void visitSymbols(const SymbolListVisitor& visitor) const;

    // The strategy's static configuration and the back-test parameters: copies, whole
    // replacement (server records), and a change made under the lock (e.g. one market's cash;
    // the change must not call back into the document).
    algo::StrategyStaticConf getStaticConf() const;
    void setStaticConf(const algo::StrategyStaticConf& conf);
    void updateStaticConf(const std::function<void(algo::StrategyStaticConf&)>& change);
    algo::BackTestParam getBtParam() const;
    void setBtParam(const algo::BackTestParam& param);
    void updateBtParam(const std::function<void(algo::BackTestParam&)>& change);

private:
    friend class sdkzif::CreateSharedPtr<StaticConfigManager>;
    StaticConfigManager();

    void setSessionTime(int32_t clockKey, const std::string& hoursAndMinutes,
                        const char* errorMessage);
    std::string getSessionTime(int32_t clockKey);
    // The first match interval, made when missing. Called with the lock held.
    algo::BarInterval& firstMatchIntervalLocked();
    // The first match interval or the "can't get any match info!!" error. Lock held.
    const algo::BarInterval& existingFirstMatchIntervalLocked() const;
    void visitSymbolLists(const SymbolListVisitor& visitor,
                          std::vector<std::string> AnalyzerSymbols::*list) const;

    mutable std::mutex runParametersMutex_;
    AlgoParam algoParam_;
    std::unordered_map<std::string, AnalyzerSymbols> symbolPool_;
    algo::UserRouter router_;
    algo::StrategyStaticConf staticConf_;
    std::vector<MatchTimeRange> matchTimes_;
    algo::BackTestParam btParam_;
    MatchPeriod matchPeriod_{"D", 1};
};

}  // namespace ryn
