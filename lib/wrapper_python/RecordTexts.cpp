/*
 * Renders each value record as its __repr__ text by passing its fields, in a fixed order, through
 * one RecordTextWriter chain. The writer call chosen for a field sets its form: quoted for most
 * strings, number for doubles, integer for counts, dates and times, flag for booleans, and bare
 * for enumeration texts from the ryn ...ToString functions, which therefore appear unquoted. A
 * quote's bid and ask levels are rendered first by levelsText, which reuses the level overload,
 * and are inserted with raw. Each function only builds a std::string.
 */
#include "wrapper_python/RecordTexts.h"

#include <vector>

#include "common/DateUtil.h"
#include "records/EnumerationTexts.h"
#include "wrapper_python/RecordTextWriter.h"

namespace API2Py {
namespace {

// "[ " then the level texts joined by ", " then "]".
std::string levelsText(const std::vector<ryn::RynQtyPrice>& levels) {
    // With two levels this gives [ { "price": 10.5, "quantity": 100 }, { "price": 10.6,
    // "quantity": 50 }], with no space before the closing bracket. An empty vector gives "[ ]".
    std::string text = "[ ";
    bool first = true;
    for (const ryn::RynQtyPrice& level : levels) {
        if (!first) {
            text += ", ";
        }
        first = false;
        text += recordText(level);
    }
    text += "]";
    return text;
}

}  // namespace

// The bar's own timeStr field is written as stored. Its doubles show six significant digits, so a
// close of 12.345678 prints as 12.3457, and a volume of 1234567 prints as 1.23457e+06.
std::string recordText(const ryn::RynBar& bar) {
    return RecordTextWriter()
        .quoted("symbol", bar.symbol)
        .integer("timeSpan", bar.timeSpan)
        .integer("timeStop", bar.timeStop)
        .quoted("timeStr", bar.timeStr)
        .integer("tradeDate", bar.tradeDate)
        .number("close", bar.close)
        .number("high", bar.high)
        .flag("isSuspended", bar.isSuspended)
        .number("low", bar.low)
        .number("open", bar.open)
        .number("position", bar.position)
        .number("preClose", bar.preClose)
        .number("preSettle", bar.preSettle)
        .number("settle", bar.settle)
        .number("totalTurnover", bar.totalTurnover)
        .number("totalVolume", bar.totalVolume)
        .number("turnover", bar.turnover)
        .number("volume", bar.volume)
        .finish();
}

// A level of price 10.5 and quantity 200 gives { "price": 10.5, "quantity": 200 }.
std::string recordText(const ryn::RynQtyPrice& level) {
    return RecordTextWriter().number("price", level.price).number("quantity", level.quantity).finish();
}

// Only the name is quoted. The rank and both volume fields are written as integers.
std::string recordText(const ryn::RynPositionRank& rank) {
    return RecordTextWriter()
        .quoted("name", rank.name)
        .integer("rank", rank.rank)
        .integer("volume", rank.volume)
        .integer("volumeDiff", rank.volumeDiff)
        .finish();
}

// asks and bids are written as ready-made list texts, so they appear as bracketed lists of level
// records and not as quoted strings. The stamp comes from ryn::DateUtil::msToStamp, so timeExch is
// taken as milliseconds.
std::string recordText(const ryn::RynQuote& quote) {
    return RecordTextWriter()
        .quoted("symbol", quote.symbol)
        .number("ask", quote.ask)
        .number("askVol", quote.askVol)
        .raw("asks", levelsText(quote.asks))
        .number("bid", quote.bid)
        .number("bidVol", quote.bidVol)
        .raw("bids", levelsText(quote.bids))
        .number("ceil", quote.ceil)
        .number("close", quote.close)
        .number("floor", quote.floor)
        .number("high", quote.high)
        .number("last", quote.last)
        .number("lastTurnover", quote.lastTurnover)
        .number("lastVolume", quote.lastVolume)
        .number("low", quote.low)
        .number("open", quote.open)
        .number("position", quote.position)
        .number("preClose", quote.preClose)
        .number("preSettle", quote.preSettle)
        .integer("timeExch", quote.timeExch)
        .quoted("timeStr", ryn::DateUtil::msToStamp(quote.timeExch))
        .number("totalTurnover", quote.totalTurnover)
        .number("totalVolume", quote.totalVolume)
        .integer("tradeDate", quote.tradeDate)
        .finish();
}

// Only accountId and symbol are quoted. Every quantity, price, PnL, margin and market value goes
// through number and so is cut to six significant digits.
std::string recordText(const ryn::RynOverallPosition& position) {
    return RecordTextWriter()
        .quoted("accountId", position.accountId)
        .quoted("symbol", position.symbol)
        .number("buyPrice", position.buyPrice)
        .number("sellPrice", position.sellPrice)
        .number("buyQty", position.buyQty)
        .number("sellQty", position.sellQty)
        .number("longQty", position.longQty)
        .number("shortQty", position.shortQty)
        .number("longPrice", position.longPrice)
        .number("shortPrice", position.shortPrice)
        .number("longLastUrPnL", position.longLastUrPnL)
        .number("shortLastUrPnL", position.shortLastUrPnL)
        .number("lastUrPnL", position.lastUrPnL)
        .number("longAvailableQty", position.longAvailableQty)
        .number("shortAvailableQty", position.shortAvailableQty)
        .number("longMargin", position.longMargin)
        .number("shortMargin", position.shortMargin)
        .number("longMarketValue", position.longMarketValue)
        .number("shortMarketValue", position.shortMarketValue)
        .finish();
}

// All three identifying strings are quoted. The money fields are doubles at six significant
// digits, so a totAssets of 1000000.5 shows as 1e+06.
std::string recordText(const ryn::RynAccount& account) {
    return RecordTextWriter()
        .quoted("id", account.id)
        .quoted("market", account.market)
        .quoted("currency", account.currency)
        .number("urLastPnL", account.urLastPnL)
        .number("allTimePnL", account.allTimePnL)
        .number("cashDeposited", account.cashDeposited)
        .number("cashAvailable", account.cashAvailable)
        .number("unitValue", account.unitValue)
        .number("bonus", account.bonus)
        .number("margin", account.margin)
        .number("marketValue", account.marketValue)
        .number("totAssets", account.totAssets)
        .number("totalCommission", account.totalCommission)
        .finish();
}

// posTime and posTradeDate are written as integers so they keep every digit. positionSide is the
// enumeration's text written bare, without quotes.
std::string recordText(const ryn::RynSymbolPosition& position) {
    return RecordTextWriter()
        .quoted("symbol", position.symbol)
        .number("posQty", position.posQty)
        .number("posDailyQty", position.posDailyQty)
        .number("posPrice", position.posPrice)
        .number("posHigh", position.posHigh)
        .number("posLow", position.posLow)
        .integer("posTime", position.posTime)
        .number("posUrPnL", position.posUrPnL)
        .number("availableQty", position.availableQty)
        .number("dailyUrPnL", position.dailyUrPnL)
        .integer("posTradeDate", position.posTradeDate)
        .number("posMargin", position.posMargin)
        .number("posMarketValue", position.posMarketValue)
        .number("posDailyOverallPnL", position.posDailyOverallPnL)
        .bare("positionSide", ryn::positionSideToString(position.positionSide))
        .finish();
}

// Seven enumeration fields (side, positionSide, positionEffect, orderType, ordStatus, tif,
// execType) are written bare through their ToString texts. subStrategyName is a string but is also
// written bare, so it appears without quotes, unlike the other strings. created and modified are
// integers.
std::string recordText(const ryn::RynOrderUpdate& update) {
    return RecordTextWriter()
        .quoted("symbol", update.symbol)
        .bare("side", ryn::orderSideToString(update.side))
        .bare("positionSide", ryn::positionSideToString(update.positionSide))
        .bare("positionEffect", ryn::positionEffectToString(update.positionEffect))
        .number("qty", update.qty)
        .number("price", update.price)
        .quoted("userId", update.userId)
        .quoted("accountId", update.accountId)
        .integer("created", update.created)
        .quoted("id", update.id)
        .integer("tradeDate", update.tradeDate)
        .quoted("strategyId", update.strategyId)
        .quoted("portfolioId", update.portfolioId)
        .number("commission", update.commission)
        .quoted("tradeAccount", update.tradeAccount)
        .quoted("externalOrderId", update.externalOrderId)
        .bare("orderType", ryn::orderTypeToString(update.orderType))
        .bare("ordStatus", ryn::ordStatusToString(update.ordStatus))
        .number("cumQty", update.cumQty)
        .number("avgPx", update.avgPx)
        .bare("tif", ryn::timeInForceToString(update.tif))
        .integer("modified", update.modified)
        .bare("execType", ryn::execTypeToString(update.execType))
        .bare("subStrategyName", update.subStrategyName)
        .finish();
}

// dayCount, quoteCount and costTime are written as integers. Every ratio and return is a double at
// six significant digits.
std::string recordText(const ryn::RynBackTestResult& result) {
    return RecordTextWriter()
        .quoted("backTestId", result.backTestId)
        .number("annualizedReturn", result.annualizedReturn)
        .number("maximumDrawdown", result.maximumDrawdown)
        .number("sharpeRatio", result.sharpeRatio)
        .number("standardAnnualizedReturn", result.standardAnnualizedReturn)
        .integer("dayCount", result.dayCount)
        .number("volatility", result.volatility)
        .number("strategyReturn", result.strategyReturn)
        .number("urAsset", result.urAsset)
        .integer("quoteCount", result.quoteCount)
        .integer("costTime", result.costTime)
        .number("winRatio", result.winRatio)
        .finish();
}

// code is turned into decimal text and then quoted, so a code of 3 appears as "3". msg is written
// bare, without quotes.
std::string recordText(const ryn::RynStrategyExitInfo& exitInfo) {
    return RecordTextWriter()
        .quoted("code", std::to_string(exitInfo.code))
        .bare("msg", exitInfo.msg)
        .quoted("backTestId", exitInfo.backTestId)
        .number("annualizedReturn", exitInfo.annualizedReturn)
        .number("maximumDrawdown", exitInfo.maximumDrawdown)
        .number("sharpeRatio", exitInfo.sharpeRatio)
        .number("winRatio", exitInfo.winRatio)
        .integer("dayCount", exitInfo.dayCount)
        .number("volatility", exitInfo.volatility)
        .number("strategyReturn", exitInfo.strategyReturn)
        .number("urAsset", exitInfo.urAsset)
        .integer("quoteCount", exitInfo.quoteCount)
        .integer("costTime", exitInfo.costTime)
        .finish();
}

// exchSymbol is written bare while the other strings are quoted. shortSellable and isStandard
// appear as True or False. tplus, valuePerUnit, listDate and lastTradeDate are integers.
std::string recordText(const ryn::RynRefData& refData) {
    return RecordTextWriter()
        .quoted("symbol", refData.symbol)
        .quoted("marketName", refData.marketName)
        .quoted("exchange", refData.exchange)
        .quoted("currency", refData.currency)
        .number("lotSize", refData.lotSize)
        .quoted("name", refData.name)
        .integer("tplus", refData.tplus)
        .number("marginRate", refData.marginRate)
        .flag("shortSellable", refData.shortSellable)
        .integer("valuePerUnit", refData.valuePerUnit)
        .number("priceTick", refData.priceTick)
        .bare("exchSymbol", refData.exchSymbol)
        .flag("isStandard", refData.isStandard)
        .quoted("tradeMarket", refData.tradeMarket)
        .integer("listDate", refData.listDate)
        .integer("lastTradeDate", refData.lastTradeDate)
        .finish();
}

// Only the id is quoted. The four PnL and commission values are doubles.
std::string recordText(const ryn::RynStrategyPnL& pnl) {
    return RecordTextWriter()
        .quoted("id", pnl.id)
        .number("dailyPnL", pnl.dailyPnL)
        .number("urPnL", pnl.urPnL)
        .number("overallPnL", pnl.overallPnL)
        .number("totalCommission", pnl.totalCommission)
        .finish();
}

}  // namespace API2Py
