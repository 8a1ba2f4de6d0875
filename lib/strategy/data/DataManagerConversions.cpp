// Conversions of the records the servers and caches deliver into the value records Python sees.
// Each fills a default-constructed target; fields not named here keep their defaults.
#include "common/DateUtil.h"
#include "refdata/ToRynRefData.h"
#include "strategy/data/DataManager.h"

namespace ryn {

namespace {

// Appends one pair per level in the source order, after reserving the source count. Nothing is
// cleared first, so the pairs start from index 0 only because each caller passes a freshly
// default-constructed record.
void copyDepth(const std::vector<algo::QtyPrice>& levels, std::vector<RynQtyPrice>& out) {
    out.reserve(levels.size());
    for (const algo::QtyPrice& level : levels) out.push_back(RynQtyPrice{level.quantity, level.price});
}

}  // namespace

// Copies the scalar fields one by one and the bid and ask depth level by level. timeStr is the
// quote's millisecond timeStamp rendered by DateUtil::msToStamp.
RynQuote DataManager::toRynQuote(const algo::Quote& quote) {
    RynQuote out;
    out.symbol = quote.symbol;
    out.bid = quote.bid;
    out.ask = quote.ask;
    out.bidVol = quote.bidVol;
    out.askVol = quote.askVol;
    out.last = quote.last;
    out.lastVolume = quote.lastVolume;
    out.lastTurnover = quote.lastTurnover;
    out.totalVolume = quote.totalVolume;
    out.totalTurnover = quote.totalTurnover;
    out.high = quote.high;
    out.low = quote.low;
    out.open = quote.open;
    out.close = quote.close;
    out.tradeDate = quote.tradeDate;
    out.timeExch = quote.timeExch;
    out.ceil = quote.ceil;
    out.floor = quote.floor;
    out.position = quote.position;
    copyDepth(quote.bids, out.bids);
    copyDepth(quote.asks, out.asks);
    out.preClose = quote.preClose;
    out.preSettle = quote.preSettle;
    out.timeStr = DateUtil::msToStamp(quote.timeStamp);
    return out;
}

// Copies the bar's fields, then renders timeStr from timeStop, the bar's end time, not from any
// start time.
RynBar DataManager::toRynBar(const algo::KBar& bar) {
    RynBar out;
    out.symbol = bar.symbol;
    out.tradeDate = bar.tradeDate;
    out.timeStop = bar.timeStop;
    out.timeSpan = bar.timeSpan;
    out.high = bar.high;
    out.low = bar.low;
    out.open = bar.open;
    out.close = bar.close;
    out.volume = bar.volume;
    out.turnover = bar.turnover;
    out.totalVolume = bar.totalVolume;
    out.totalTurnover = bar.totalTurnover;
    out.preClose = bar.preClose;
    out.position = bar.position;
    out.settle = bar.settle;
    out.preSettle = bar.preSettle;
    // isSuspended stays false: only the filler bars of the history series are marked.
    out.timeStr = DateUtil::msToStamp(bar.timeStop);
    return out;
}

// Converts the bars one by one through toRynBar, keeping their order. An empty input gives an
// empty vector.
std::vector<RynBar> DataManager::toRynBars(const std::vector<algo::KBar>& bars) {
    std::vector<RynBar> out;
    out.reserve(bars.size());
    for (const algo::KBar& bar : bars) out.push_back(toRynBar(bar));
    return out;
}

// Copies the account fields. cash itself has no target field; it only feeds the derived total
// below.
RynAccount DataManager::toRynAccount(const algo::Account& account) {
    RynAccount out;
    out.id = account.id;
    out.market = account.market;
    out.currency = account.currency;
    out.PnL = account.PnL;
    out.urLastPnL = account.urLastPnL;
    out.allTimePnL = account.allTimePnL;
    out.cashDeposited = account.cashDeposited;
    out.cashAvailable = account.cashAvailable;
    out.unitValue = account.unitValue;
    out.margin = account.margin;
    out.bonus = account.bonus;
    out.marketValue = account.marketValue;
    out.totalCommission = account.totalCommission;
    // Total assets are cash plus unrealised PnL less commission. For example, cash 1000, urLastPnL
    // 50 and commission 5 give 1045.
    out.totAssets = account.cash + account.urLastPnL - account.totalCommission;
    return out;
}

// A field-for-field copy with nothing derived.
RynOverallPosition DataManager::toRynOverallPosition(const algo::OverallPosition& position) {
    RynOverallPosition out;
    out.accountId = position.accountId;
    out.symbol = position.symbol;
    out.buyPrice = position.buyPrice;
    out.sellPrice = position.sellPrice;
    out.buyQty = position.buyQty;
    out.sellQty = position.sellQty;
    out.lastUrPnL = position.lastUrPnL;
    out.longAvailableQty = position.longAvailableQty;
    out.shortAvailableQty = position.shortAvailableQty;
    out.longQty = position.longQty;
    out.shortQty = position.shortQty;
    out.longPrice = position.longPrice;
    out.shortPrice = position.shortPrice;
    out.longLastUrPnL = position.longLastUrPnL;
    out.shortLastUrPnL = position.shortLastUrPnL;
    out.longMargin = position.longMargin;
    out.shortMargin = position.shortMargin;
    out.longMarketValue = position.longMarketValue;
    out.shortMarketValue = position.shortMarketValue;
    return out;
}

// The side is a static_cast between the two enumerations, so it stays correct only while their
// numeric values line up.
RynSymbolPosition DataManager::toRynSymbolPosition(const algo::SymbolPosition& position) {
    RynSymbolPosition out;
    out.positionSide = static_cast<RynPositionSide>(position.positionSide);
    out.symbol = position.symbol;
    out.posQty = position.posQty;
    out.posDailyQty = position.posDailyQty;
    out.posPrice = position.posPrice;
    out.posHigh = position.posHigh;
    out.posLow = position.posLow;
    out.posTime = position.posTime;
    out.posUrPnL = position.posUrPnL;
    out.availableQty = position.availableQty;
    out.posTradeDate = position.posTradeDate;
    out.posMargin = position.posMargin;
    out.posMarketValue = position.posMarketValue;
    out.posDailyOverallPnL = position.posDailyOverallPnL;
    // The daily unrealised PnL is the history part plus the daily part. For example, 30 and -10
    // give 20.
    out.dailyUrPnL = position.posHistoryUrPnL + position.posDailyUrPnL;
    return out;
}

// The pair holds the long position first and the short position second, each converted by
// toRynSymbolPosition.
DataManager::RynSymbolPositionPair DataManager::toRynSymbolPositionPair(const algo::SymbolPositionList& positions) {
    return RynSymbolPositionPair(toRynSymbolPosition(positions.longPosition), toRynSymbolPosition(positions.shortPosition));
}

// Copies the five PnL and commission fields of the strategy run.
RynStrategyPnL DataManager::toRynStrategyPnL(const algo::StrategyDynamicRun& run) {
    RynStrategyPnL out;
    out.id = run.id;
    out.overallPnL = run.overallPnL;
    out.urPnL = run.urPnL;
    out.dailyPnL = run.dailyPnL;
    out.totalCommission = run.totalCommission;
    return out;
}

// Flattens three levels into one record: the base order's identity and terms, the order's type,
// status and fills, and the update's exec type. Each enumeration is converted by static_cast, so
// its numeric values must match on both sides.
RynOrderUpdate DataManager::toRynOrderUpdate(const algo::OrderUpdate& update) {
    const algo::Order& order = update.order;
    const algo::BaseOrder& base = order.baseOrder;
    RynOrderUpdate out;
    out.symbol = base.symbol;
    out.side = static_cast<RynOrderSide>(base.side);
    out.positionSide = static_cast<RynPositionSide>(base.positionSide);
    out.positionEffect = static_cast<RynPositionEffect>(base.positionEffect);
    out.qty = base.qty;
    out.price = base.price;
    out.userId = base.userId;
    out.accountId = base.accountId;
    out.created = base.created;
    out.id = base.id;
    out.tradeDate = base.tradeDate;
    out.strategyId = base.strategyId;
    out.portfolioId = base.portfolioId;
    out.commission = base.commission;
    out.tradeAccount = base.tradeAccount;
    out.externalOrderId = base.externalOrderId;
    out.orderType = static_cast<RynOrderType>(order.orderType);
    out.ordStatus = static_cast<RynOrdStatus>(order.ordStatus);
    out.cumQty = order.cumQty;
    out.avgPx = order.avgPx;
    out.tif = static_cast<RynTimeInForce>(order.tif);
    out.modified = order.modified;
    out.execType = static_cast<RynExecType>(update.execType);
    out.subStrategyName = base.subStrategyName;
    return out;
}

// The ryn:: qualification is needed: unqualified, the name would find this member function itself
// instead of the free function of the same name.
RynRefData DataManager::toRynRefData(const algo::RefData& refData) { return ryn::toRynRefData(refData); }

}  // namespace ryn
