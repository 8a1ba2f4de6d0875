// Match dates (the trade dates on which a strategy with a weekly, monthly, quarterly, half-yearly
// or yearly match period acts), the back-test range check and setter, and the accessors of the
// configured match interval and session times.
#include "common/DateUtil.h"
#include "common/ENO.h"
#include "common/StrategyException.h"
#include "refdata/MarketSessionManager.h"
#include "strategy/config/StaticConfigManager.h"
#include "strategy/data/DataManager.h"
#include "strategy/data/PipeJoined.h"
#include "strategy/data/TimingBarSpan.h"
#include "strategy/store/KBarKey.h"
#include "util/TC_Logger.h"
#include "util/TC_Util.h"

namespace ryn {

namespace {

// Compares exact uppercase letters, so the caller must upper-case the period first.
bool isKnownPeriodLetter(const std::string& period) {
    return period == "W" || period == "M" || period == "Q" || period == "S" || period == "Y";
}

// Copies the static configuration on each call and returns 0 when the clock key is absent.
// setSymbolPool reads a 0 pre-market time as not set.
int64_t sessionClockSec(int32_t clockKey) {
    const algo::StrategyStaticConf conf = StaticConfigManager::getInstance()->getStaticConf();
    const auto found = conf.prepareData.mstClockSec.find(clockKey);
    return found == conf.prepareData.mstClockSec.end() ? 0 : found->second;
}

}  // namespace

// A daily period returns at once, since isMatchDate accepts every date for it. A back-test takes
// the configured range; a live run starts from the engine's single trade date.
void DataManager::reloadMatchDates() {
    const auto config = StaticConfigManager::getInstance();
    const MatchPeriod matchPeriod = config->getMatchPeriod();
    // The test is on the raw letter. So "d" does not return here: it is upper-cased to "D" below,
    // fails isKnownPeriodLetter and is logged as invalid.
    if (matchPeriod.first == "D") return;
    int32_t begin = 0;
    int32_t end = 0;
    if (config->backTest) {
        begin = config->getBTStartDate();
        end = config->getBTEndDate();
    } else {
        const std::shared_ptr<StrategyEngineLink> engine = getStrategyProxy();
        if (!engine) {
            KLOG_ERROR("strategy is already expired");
            return;
        }
        begin = end = engine->getTradeDate();
    }
    const std::string period = sdkzif::TC_Util::upper(matchPeriod.first);
    if (!isKnownPeriodLetter(period)) {
        KLOG_ERROR("invalid period parameter: '" << matchPeriod.first << "'");
        return;
    }
    // The end date is replaced by DateUtil::getPeriodEndDate for the period letter before the
    // trading days are read.
    end = DateUtil::getPeriodEndDate(end, period[0]);
    std::vector<int32_t> tradingDays;
    // Reads the trading days of all the strategy's trade markets between begin and the period end.
    MarketSessionManager::getTradingDayOfMarkets(getTradeMarkets(), begin, end, tradingDays);
    std::vector<int32_t> picked;
    // When picking fails, the error is logged and the previous match dates are kept.
    if (DateUtil::pickDatesByPeriod(tradingDays, matchPeriod, picked) != 0) {
        KLOG_ERROR("invalid period parameter: '" << matchPeriod.first << "'" << "|index=" << matchPeriod.second);
        return;
    }
    KLOG_DEBUG("matchdays=" << pipeJoined(picked));
    // The set is replaced only here, so every early return above leaves the earlier match dates in
    // place.
    _matchDates = std::unordered_set<int32_t>(picked.begin(), picked.end());
}

// Before any successful reload, a non-daily period finds an empty set and so answers false for
// every date.
bool DataManager::isMatchDate(int32_t date) const {
    if (StaticConfigManager::getInstance()->getMatchPeriod().first == "D") return true;
    return _matchDates.count(date) != 0;
}

// Every configured market must have at least one trading day in the back-test range. The first
// market with none returns ENO_BACKTEST_DATE_INVALID, and a configuration with no markets passes.
int32_t DataManager::checkBackTestDate() {
    const auto config = StaticConfigManager::getInstance();
    if (!config->backTest) return ENO_SUCC;
    const int32_t start = config->getBTStartDate();
    const int32_t end = config->getBTEndDate();
    for (const std::string& market : config->getStaticConf().markets) {
        std::vector<int32_t> days;
        MarketSessionManager::getInstance()->getTradingDay(market, start, end, days);
        if (days.empty()) return ENO_BACKTEST_DATE_INVALID;
    }
    return ENO_SUCC;
}

// Equal dates are accepted as a one-day back-test. The throw comes before the configuration is
// touched.
void DataManager::setCustomBackTestParam(int32_t startDate, int32_t endDate) {
    if (endDate < startDate) throw StrategyException("Please set right backtest param!");
    const auto config = StaticConfigManager::getInstance();
    config->setBTStartDate(startDate);
    config->setBTEndDate(endDate);
}

// Returns the first configured granularity, or a default-constructed BarInterval when there is
// none.
algo::BarInterval DataManager::getMatchBarInterval() {
    const algo::StrategyStaticConf conf = StaticConfigManager::getInstance()->getStaticConf();
    return conf.gran.empty() ? algo::BarInterval() : conf.gran.front();
}

int64_t DataManager::getMatchBeforeOpenSec() { return sessionClockSec(StaticConfigManager::PRE_MARKET_CLOCK_KEY); }

int64_t DataManager::getMatchCloseSec() { return sessionClockSec(StaticConfigManager::CLOSING_CLOCK_KEY); }

algo::StrategyStaticConf DataManager::getStrategyStaticConf() { return StaticConfigManager::getInstance()->getStaticConf(); }

// Converts the bar type and interval to a span in seconds and checks that span.
bool DataManager::supportTimingBar(const algo::BarInterval& interval) {
    return supportTimingBar(KBarSpan::seconds(interval.barType, interval.interval));
}

bool DataManager::supportTimingBar(int64_t spanSeconds) { return isTimingBarSpan(spanSeconds); }

}  // namespace ryn
