// The trade-date switch: the market-dynamic event (1509) moves the engine to a new trade date;
// before the open of a match date the strategy chooses its focus symbols for the day.
#include "common/Clock.h"
#include "records/algo/MarketDynamicInfo.h"
#include "refdata/MarketSessionType.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

constexpr size_t NEW_TRADE_DATE_RULE_WIDTH = 54;

}  // namespace

void StrategyProxy::processMarketDynmaic(const EventPtr& event) {
    const algo::MarketDynamicInfo info = event->getObject<algo::MarketDynamicInfo>();
    const bool beforeOpen = info.mst == MST_BEFORE_OPEN;
    if (beforeOpen) {
        KLOG_INFO(std::string(NEW_TRADE_DATE_RULE_WIDTH, '*') << "new tradeDate =" << info.tradeDate);
    }
    KLOG_INFO(event->toString() << "|marketDynamic=" << info);
    if (isBackTest()) Clock::getInstance()->latestEventTime.store(info.timeStamp);
    setTradeDate(info.tradeDate);
    if (beforeOpen) beginTradeDate();
    if (isTerminated()) return;  // the requested exit ran instead of the day
    onProcessMarketDynamic(info);
}

void StrategyProxy::processChangeTradeDate(int32_t tradeDate) {
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    if (isBackTest()) {
        dataManager->waitForTradeDate(tradeDate);
    } else {
        dataManager->prepareHistoryData(tradeDate);
    }
}

void StrategyProxy::beginTradeDate() {
    const std::shared_ptr<DataManager> dataManager = DataManager::getInstance();
    const int32_t tradeDate = getTradeDate();
    processChangeTradeDate(tradeDate);
    if (runRequestedExit()) return;
    if (!isBackTest()) dataManager->reloadMatchDates();
    // The focus sets of the previous day end here; a non-match date keeps them empty.
    dataManager->clearFocusSymbols();
    _isNotMatchDate = !dataManager->isMatchDate(tradeDate);
    if (!_isNotMatchDate) onBeforeMarketOpen(tradeDate);
    setFocusSymbolEnd();
    // The day's bars come for the symbols the strategy has just chosen (or holds).
    if (!_isNotMatchDate) subscribeBarUpdate(tradeDate);
    // The day's volume profile is made for the same symbols.
    if (!_isNotMatchDate) calcAlgoData(tradeDate);
}

}  // namespace ryn
