/*
 * Exposes the process-wide StaticConfigManager's run parameters to Python as free functions. Each
 * call fetches the shared instance anew through config() and forwards to one setter or getter, so
 * a value set from Python is the one later read from that instance. Python lists and tuples are
 * converted to native containers on the way in (textVector, textPairMap), and native strings are
 * returned as new str objects. A few setters check their input and throw ryn::StrategyException
 * before anything changes. getVersion and setCustomBackTestParam read the kit version constant and
 * call DataManager instead.
 */
#include "wrapper_python/RunParameterFunctions.h"

#include <map>
#include <memory>

#include "common/KitVersion.h"
#include "common/StrategyException.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "util/TC_Logger.h"
#include "wrapper_python/PyArgs.h"
#include "wrapper_python/PyValues.h"
#include "wrapper_python/TimeSpanResult.h"

namespace API2Py {
namespace {

namespace bp = boost::python;
using ryn::StaticConfigManager;

std::shared_ptr<StaticConfigManager> config() { return StaticConfigManager::getInstance(); }

// Only the codes "CS" and "CF" pass, the same codes the module publishes as MARKET_CHINASTOCK and
// MARKET_CHINAFUTURE.
bool isBackTestCashMarket(const std::string& market) { return market == "CS" || market == "CF"; }

bool isMatchPeriodLetter(const std::string& period) {
    return period == "W" || period == "M" || period == "Q" || period == "S" || period == "Y";
}

// " [start]=[end] " for each range, in start order.
std::string rangesText(const std::map<std::string, std::string>& ranges) {
    // A map {"09:30": "11:30", "13:00": "15:00"} gives " [09:30]=[11:30]  [13:00]=[15:00] ", with
    // two spaces between entries.
    std::string text;
    for (const auto& range : ranges) {
        text += " [" + range.first + "]=[" + range.second + "] ";
    }
    return text;
}

}  // namespace

void setPreMarketTime(const std::string& hoursAndMinutes) { config()->setPreMarketTime(hoursAndMinutes); }
void setClosingTime(const std::string& hoursAndMinutes) { config()->setClosingTime(hoursAndMinutes); }
std::string getPreMarketTime() { return config()->getPreMarketTime(); }
std::string getClosingTime() { return config()->getClosingTime(); }

void setCommission(double rate) { config()->setCommission(rate); }
double getCommission() { return config()->getCommission(); }

void setBTStartDate(int32_t date) { config()->setBTStartDate(date); }
int32_t getBTStartDate() { return config()->getBTStartDate(); }
void setBTEndDate(int32_t date) { config()->setBTEndDate(date); }
int32_t getBTEndDate() { return config()->getBTEndDate(); }

void setBTCash(const std::string& market, double cash) {
    if (!isBackTestCashMarket(market)) {
        throw ryn::StrategyException("unsupported market!!");
    }
    // Only this market's cash entry in the back-test parameters is replaced. Other markets'
    // entries are left as they were.
    config()->updateBtParam([&](algo::BackTestParam& param) { param.marketCash[market] = cash; });
}

double getBTCash(const std::string& market) {
    // Reads a copy of the back-test parameters. A market with no cash entry reads as 0.0 rather
    // than raising.
    const algo::BackTestParam param = config()->getBtParam();
    const auto found = param.marketCash.find(market);
    return found == param.marketCash.end() ? 0.0 : found->second;
}

void setSymbols(const std::string& analyzerName, const bp::list& symbols) {
    config()->setSymbols(analyzerName, textVector(symbols));
}
std::vector<std::string> getSymbols(const std::string& analyzerName) { return config()->getSymbols(analyzerName); }

void setSymbolSets(const std::string& analyzerName, const bp::list& symbolSets) {
    config()->setSymbolSets(analyzerName, textVector(symbolSets));
}
std::vector<std::string> getSymbolSets(const std::string& analyzerName) {
    return config()->getSymbolSets(analyzerName);
}

void setMatchInterval(int64_t seconds) { config()->setMatchInterval(seconds); }
void setMatchTimeRanges(const bp::list& ranges) { config()->setMatchTimeRanges(textPairMap(ranges)); }

// The stored value is seconds. It is returned as the bar time-span enumeration produced by
// timeSpanOf.
ryn::RYN_BAR_TIMESPAN getMatchInterval() { return timeSpanOf(config()->getMatchInterval()); }

bp::list getMatchTimeRanges() {
    bp::list ranges;
    for (const auto& range : config()->getMatchTimeRanges()) {
        // Each range becomes a (start, end) tuple of str, in the map's key order.
        ranges.append(bp::make_tuple(textObject(range.first), textObject(range.second)));
    }
    return ranges;
}

void setBTSlippage(int32_t slippage) { config()->setBTSlippage(slippage); }
int32_t getBTSlippage() { return config()->getBTSlippage(); }

void setMatchPeriod(const bp::tuple& period) {
    // Both extractions run before the check, so a tuple whose items are not a str and an int
    // raises Boost.Python's conversion error instead of the StrategyException.
    const std::string letter = bp::extract<std::string>(period[0])();
    const int32_t index = bp::extract<int32_t>(period[1])();
    if (!isMatchPeriodLetter(letter)) {
        throw ryn::StrategyException("invalid period param, please check out match period!!");
    }
    // An index of 0 is accepted but changes nothing. For example, ("W", 0) leaves the stored
    // period as it was, while ("X", 1) raises.
    if (index != 0) {
        config()->setMatchPeriod(ryn::MatchPeriod(letter, index));
    }
}

bp::tuple getMatchPeriod() {
    const ryn::MatchPeriod period = config()->getMatchPeriod();
    // Returned as a (letter, index) tuple, the same shape setMatchPeriod takes.
    return bp::make_tuple(textObject(period.first), period.second);
}

void setAlgrParam(const AlgoParam& param) { config()->setAlgoParam(param); }
AlgoParam getAlgrParam() { return config()->getAlgoParam(); }

std::string getHost() { return config()->host; }
int32_t getPort() { return config()->port; }
std::string getUser() { return config()->user; }

std::string getVersion() { return ryn::KIT_VERSION; }

// An end before the start raises "Please set right backtest param!".
void setCustomBackTestParam(int32_t startDate, int32_t endDate) {
    ryn::DataManager::setCustomBackTestParam(startDate, endDate);
}

void setMatchParams(int64_t seconds, const bp::list& ranges) {
    // The list is converted before anything is logged or stored, so a malformed range list raises
    // with the configuration unchanged.
    const std::map<std::string, std::string> timeRanges = textPairMap(ranges);
    KLOG_INFO("timeSpan=" << seconds << "|needTimeGrans=" << rangesText(timeRanges));
    // One instance is fetched for both writes. The interval is set before the ranges.
    std::shared_ptr<StaticConfigManager> document = config();
    document->setMatchInterval(seconds);
    document->setMatchTimeRanges(timeRanges);
}

bool isRealEnv() { return config()->realRun; }

}  // namespace API2Py
