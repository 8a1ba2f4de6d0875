// Every value class holds its record by value: a record returned to Python is copied into a new
// object, and properties read and write the record's members.
#include "wrapper_python/ValueClassRegistration.h"

#include <boost/python.hpp>

#include <vector>

#include "records/AlgoParam.h"
#include "wrapper_python/RecordTexts.h"
#include "wrapper_python/TextCallPolicies.h"
#include "wrapper_python/TranslatedCalls.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// Adapts recordText into a free function over one record type, so each value class can bind its
// own instantiation as __repr__. The Python repr is exactly the text recordText builds for the
// record.
template <typename Record>
std::string reprOf(const Record& record) {
    return recordText(record);
}

// Starts a Python class for Record with a no-argument constructor, so scripts can create an empty
// record and fill it through properties. It also gives the class __repr__; callers chain
// add_property on the returned class_ to declare the members.
template <typename Record>
bp::class_<Record> valueClass(const char* pythonName) {
    // bp::init<>() requires Record to be default-constructible; a record type without a default
    // constructor would not compile here.
    bp::class_<Record> valueClass(pythonName, bp::init<>());
    // __repr__ goes through translatedFunction with TextCallPolicies on the returned text, the
    // same policies the property getters apply to text members.
    valueClass.def("__repr__", translatedFunction(&reprOf<Record>, TextCallPolicies()));
    // A bp::class_ is a handle on the registered Python class, so returning it by value keeps the
    // chained properties on that same class.
    return valueClass;
}

// The depth levels are exposed by value: reading gives a fresh list of fresh QtyPrice objects;
// there is no conversion from a Python list, so assigning one raises the argument error.
std::vector<ryn::RynQtyPrice> quoteBids(const ryn::RynQuote& quote) { return quote.bids; }
std::vector<ryn::RynQtyPrice> quoteAsks(const ryn::RynQuote& quote) { return quote.asks; }
// Assigning replaces the whole level vector in one step. Because the getter hands out copies,
// editing a QtyPrice read from bids leaves the quote unchanged.
void setQuoteBids(ryn::RynQuote& quote, const std::vector<ryn::RynQtyPrice>& levels) { quote.bids = levels; }
void setQuoteAsks(ryn::RynQuote& quote, const std::vector<ryn::RynQtyPrice>& levels) { quote.asks = levels; }

// A read-write property whose text members read through the replacing decoding. Reading or
// writing a member can fail only for want of memory, which Boost.Python raises as MemoryError as
// the module's own translation would (TranslatedCalls.h).
#define KOLVEX3_PROPERTY(Record, member) \
    .add_property(#member, bp::make_getter(&Record::member, TextCallPolicies()), bp::make_setter(&Record::member))

// AlgoParam is declared with bp::class_ directly rather than through valueClass, so unlike the
// other value classes it gets no __repr__ and keeps Python's default one.
void registerAlgoParam() {
    bp::class_<AlgoParam>("AlgoParam", bp::init<>())
        KOLVEX3_PROPERTY(AlgoParam, on)
        KOLVEX3_PROPERTY(AlgoParam, avg_count)
        KOLVEX3_PROPERTY(AlgoParam, time_span)
        KOLVEX3_PROPERTY(AlgoParam, end_time);
}

void registerBar() {
    using ryn::RynBar;
    // The Python name is KBar although the record type is RynBar; scripts see only KBar.
    valueClass<RynBar>("KBar")
        KOLVEX3_PROPERTY(RynBar, symbol)
        KOLVEX3_PROPERTY(RynBar, tradeDate)
        KOLVEX3_PROPERTY(RynBar, timeStop)
        KOLVEX3_PROPERTY(RynBar, timeSpan)
        KOLVEX3_PROPERTY(RynBar, high)
        KOLVEX3_PROPERTY(RynBar, low)
        KOLVEX3_PROPERTY(RynBar, open)
        KOLVEX3_PROPERTY(RynBar, close)
        KOLVEX3_PROPERTY(RynBar, volume)
        KOLVEX3_PROPERTY(RynBar, turnover)
        KOLVEX3_PROPERTY(RynBar, totalVolume)
        KOLVEX3_PROPERTY(RynBar, totalTurnover)
        KOLVEX3_PROPERTY(RynBar, preClose)
        KOLVEX3_PROPERTY(RynBar, position)
        KOLVEX3_PROPERTY(RynBar, settle)
        KOLVEX3_PROPERTY(RynBar, preSettle)
        KOLVEX3_PROPERTY(RynBar, isSuspended)
        KOLVEX3_PROPERTY(RynBar, timeStr);
}

void registerQtyPriceAndRank() {
    using ryn::RynPositionRank;
    using ryn::RynQtyPrice;
    // QtyPrice is the element type of the lists that Quote's bids and asks properties return.
    valueClass<RynQtyPrice>("QtyPrice")
        KOLVEX3_PROPERTY(RynQtyPrice, quantity)
        KOLVEX3_PROPERTY(RynQtyPrice, price);
    valueClass<RynPositionRank>("PositionRank")
        KOLVEX3_PROPERTY(RynPositionRank, name)
        KOLVEX3_PROPERTY(RynPositionRank, rank)
        KOLVEX3_PROPERTY(RynPositionRank, volume)
        KOLVEX3_PROPERTY(RynPositionRank, volumeDiff);
}

void registerQuote() {
    using ryn::RynQuote;
    // Most Quote members go through the macro. bids and asks are the exceptions: as vectors they
    // are exposed by copy through the helper functions above, without TextCallPolicies.
    valueClass<RynQuote>("Quote")
        KOLVEX3_PROPERTY(RynQuote, symbol)
        KOLVEX3_PROPERTY(RynQuote, bid)
        KOLVEX3_PROPERTY(RynQuote, ask)
        KOLVEX3_PROPERTY(RynQuote, bidVol)
        KOLVEX3_PROPERTY(RynQuote, askVol)
        KOLVEX3_PROPERTY(RynQuote, last)
        KOLVEX3_PROPERTY(RynQuote, lastVolume)
        KOLVEX3_PROPERTY(RynQuote, lastTurnover)
        KOLVEX3_PROPERTY(RynQuote, totalTurnover)
        KOLVEX3_PROPERTY(RynQuote, totalVolume)
        KOLVEX3_PROPERTY(RynQuote, high)
        KOLVEX3_PROPERTY(RynQuote, low)
        KOLVEX3_PROPERTY(RynQuote, open)
        KOLVEX3_PROPERTY(RynQuote, close)
        KOLVEX3_PROPERTY(RynQuote, timeExch)
        KOLVEX3_PROPERTY(RynQuote, ceil)
        KOLVEX3_PROPERTY(RynQuote, floor)
        KOLVEX3_PROPERTY(RynQuote, position)
        .add_property("bids", translatedFunction(&quoteBids), translatedFunction(&setQuoteBids))
        .add_property("asks", translatedFunction(&quoteAsks), translatedFunction(&setQuoteAsks))
        KOLVEX3_PROPERTY(RynQuote, preClose)
        KOLVEX3_PROPERTY(RynQuote, preSettle)
        KOLVEX3_PROPERTY(RynQuote, timeStr)
        KOLVEX3_PROPERTY(RynQuote, tradeDate);
}

void registerOverallPosition() {
    using ryn::RynOverallPosition;
    // OverallPosition carries aggregate buy and sell fields alongside separate long and short
    // fields. Each is its own property, and nothing here keeps them consistent when one is set
    // from Python.
    valueClass<RynOverallPosition>("OverallPosition")
        KOLVEX3_PROPERTY(RynOverallPosition, accountId)
        KOLVEX3_PROPERTY(RynOverallPosition, symbol)
        KOLVEX3_PROPERTY(RynOverallPosition, buyPrice)
        KOLVEX3_PROPERTY(RynOverallPosition, sellPrice)
        KOLVEX3_PROPERTY(RynOverallPosition, sellQty)
        KOLVEX3_PROPERTY(RynOverallPosition, buyQty)
        KOLVEX3_PROPERTY(RynOverallPosition, lastUrPnL)
        KOLVEX3_PROPERTY(RynOverallPosition, longAvailableQty)
        KOLVEX3_PROPERTY(RynOverallPosition, shortAvailableQty)
        KOLVEX3_PROPERTY(RynOverallPosition, longQty)
        KOLVEX3_PROPERTY(RynOverallPosition, shortQty)
        KOLVEX3_PROPERTY(RynOverallPosition, longPrice)
        KOLVEX3_PROPERTY(RynOverallPosition, shortPrice)
        KOLVEX3_PROPERTY(RynOverallPosition, longLastUrPnL)
        KOLVEX3_PROPERTY(RynOverallPosition, shortLastUrPnL)
        KOLVEX3_PROPERTY(RynOverallPosition, longMargin)
        KOLVEX3_PROPERTY(RynOverallPosition, shortMargin)
        KOLVEX3_PROPERTY(RynOverallPosition, longMarketValue)
        KOLVEX3_PROPERTY(RynOverallPosition, shortMarketValue);
}

void registerAccount() {
    using ryn::RynAccount;
    // Account's properties only copy values in and out; totals such as totAssets are not
    // recomputed when other members are set.
    valueClass<RynAccount>("Account")
        KOLVEX3_PROPERTY(RynAccount, id)
        KOLVEX3_PROPERTY(RynAccount, market)
        KOLVEX3_PROPERTY(RynAccount, currency)
        KOLVEX3_PROPERTY(RynAccount, urLastPnL)
        KOLVEX3_PROPERTY(RynAccount, allTimePnL)
        KOLVEX3_PROPERTY(RynAccount, cashDeposited)
        KOLVEX3_PROPERTY(RynAccount, cashAvailable)
        KOLVEX3_PROPERTY(RynAccount, unitValue)
        KOLVEX3_PROPERTY(RynAccount, bonus)
        KOLVEX3_PROPERTY(RynAccount, margin)
        KOLVEX3_PROPERTY(RynAccount, marketValue)
        KOLVEX3_PROPERTY(RynAccount, totAssets)
        KOLVEX3_PROPERTY(RynAccount, totalCommission);
}

void registerSymbolPosition() {
    using ryn::RynSymbolPosition;
    valueClass<RynSymbolPosition>("SymbolPosition")
        KOLVEX3_PROPERTY(RynSymbolPosition, symbol)
        KOLVEX3_PROPERTY(RynSymbolPosition, positionSide)
        KOLVEX3_PROPERTY(RynSymbolPosition, posQty)
        KOLVEX3_PROPERTY(RynSymbolPosition, posDailyQty)
        KOLVEX3_PROPERTY(RynSymbolPosition, posPrice)
        KOLVEX3_PROPERTY(RynSymbolPosition, posHigh)
        KOLVEX3_PROPERTY(RynSymbolPosition, posLow)
        KOLVEX3_PROPERTY(RynSymbolPosition, posTime)
        KOLVEX3_PROPERTY(RynSymbolPosition, posUrPnL)
        KOLVEX3_PROPERTY(RynSymbolPosition, availableQty)
        KOLVEX3_PROPERTY(RynSymbolPosition, dailyUrPnL)
        KOLVEX3_PROPERTY(RynSymbolPosition, posTradeDate)
        KOLVEX3_PROPERTY(RynSymbolPosition, posMargin)
        KOLVEX3_PROPERTY(RynSymbolPosition, posMarketValue)
        KOLVEX3_PROPERTY(RynSymbolPosition, posDailyOverallPnL);
}

void registerOrderUpdate() {
    using ryn::RynOrderUpdate;
    // Every OrderUpdate member is writable. Since a record reaching Python is a copy, a script
    // changing an update alters only that copy.
    valueClass<RynOrderUpdate>("OrderUpdate")
        KOLVEX3_PROPERTY(RynOrderUpdate, symbol)
        KOLVEX3_PROPERTY(RynOrderUpdate, side)
        KOLVEX3_PROPERTY(RynOrderUpdate, positionSide)
        KOLVEX3_PROPERTY(RynOrderUpdate, positionEffect)
        KOLVEX3_PROPERTY(RynOrderUpdate, qty)
        KOLVEX3_PROPERTY(RynOrderUpdate, price)
        KOLVEX3_PROPERTY(RynOrderUpdate, userId)
        KOLVEX3_PROPERTY(RynOrderUpdate, accountId)
        KOLVEX3_PROPERTY(RynOrderUpdate, created)
        KOLVEX3_PROPERTY(RynOrderUpdate, id)
        KOLVEX3_PROPERTY(RynOrderUpdate, tradeDate)
        KOLVEX3_PROPERTY(RynOrderUpdate, strategyId)
        KOLVEX3_PROPERTY(RynOrderUpdate, portfolioId)
        KOLVEX3_PROPERTY(RynOrderUpdate, commission)
        KOLVEX3_PROPERTY(RynOrderUpdate, tradeAccount)
        KOLVEX3_PROPERTY(RynOrderUpdate, externalOrderId)
        KOLVEX3_PROPERTY(RynOrderUpdate, orderType)
        KOLVEX3_PROPERTY(RynOrderUpdate, ordStatus)
        KOLVEX3_PROPERTY(RynOrderUpdate, cumQty)
        KOLVEX3_PROPERTY(RynOrderUpdate, avgPx)
        KOLVEX3_PROPERTY(RynOrderUpdate, tif)
        KOLVEX3_PROPERTY(RynOrderUpdate, modified)
        KOLVEX3_PROPERTY(RynOrderUpdate, execType);
}

void registerBackTestResult() {
    using ryn::RynBackTestResult;
    // Unlike most classes here, the Python name keeps the Ryn prefix, so scripts refer to it as
    // RynBackTestResult.
    valueClass<RynBackTestResult>("RynBackTestResult")
        KOLVEX3_PROPERTY(RynBackTestResult, backTestId)
        KOLVEX3_PROPERTY(RynBackTestResult, annualizedReturn)
        KOLVEX3_PROPERTY(RynBackTestResult, maximumDrawdown)
        KOLVEX3_PROPERTY(RynBackTestResult, sharpeRatio)
        KOLVEX3_PROPERTY(RynBackTestResult, standardAnnualizedReturn)
        KOLVEX3_PROPERTY(RynBackTestResult, dayCount)
        KOLVEX3_PROPERTY(RynBackTestResult, volatility)
        KOLVEX3_PROPERTY(RynBackTestResult, strategyReturn)
        KOLVEX3_PROPERTY(RynBackTestResult, urAsset)
        KOLVEX3_PROPERTY(RynBackTestResult, quoteCount)
        KOLVEX3_PROPERTY(RynBackTestResult, costTime);
}

void registerStrategyExitInfo() {
    using ryn::RynStrategyExitInfo;
    // Keeps the Ryn prefix like the back-test result and repeats most of its fields. It adds code,
    // msg and winRatio, and has no standardAnnualizedReturn property.
    valueClass<RynStrategyExitInfo>("RynStrategyExitInfo")
        KOLVEX3_PROPERTY(RynStrategyExitInfo, code)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, msg)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, backTestId)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, annualizedReturn)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, maximumDrawdown)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, sharpeRatio)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, winRatio)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, dayCount)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, volatility)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, strategyReturn)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, urAsset)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, quoteCount)
        KOLVEX3_PROPERTY(RynStrategyExitInfo, costTime);
}

// productName is a text of its own: it does not alias the listing date.
void registerRefData() {
    using ryn::RynRefData;
    valueClass<RynRefData>("RefData")
        KOLVEX3_PROPERTY(RynRefData, symbol)
        KOLVEX3_PROPERTY(RynRefData, exchange)
        KOLVEX3_PROPERTY(RynRefData, marketName)
        KOLVEX3_PROPERTY(RynRefData, currency)
        KOLVEX3_PROPERTY(RynRefData, lotSize)
        KOLVEX3_PROPERTY(RynRefData, name)
        KOLVEX3_PROPERTY(RynRefData, tplus)
        KOLVEX3_PROPERTY(RynRefData, valuePerUnit)
        KOLVEX3_PROPERTY(RynRefData, marginRate)
        KOLVEX3_PROPERTY(RynRefData, shortSellable)
        KOLVEX3_PROPERTY(RynRefData, priceTick)
        KOLVEX3_PROPERTY(RynRefData, exchSymbol)
        KOLVEX3_PROPERTY(RynRefData, isStandard)
        KOLVEX3_PROPERTY(RynRefData, tradeMarket)
        KOLVEX3_PROPERTY(RynRefData, listDate)
        KOLVEX3_PROPERTY(RynRefData, productName)
        KOLVEX3_PROPERTY(RynRefData, lastTradeDate);
}

}  // namespace

// Calls one helper per record family in a fixed order. The helpers only declare classes and
// properties; no record is read or written until Python calls an accessor.
void registerValueClasses() {
    registerAlgoParam();
    registerBar();
    registerQtyPriceAndRank();
    registerQuote();
    registerOverallPosition();
    registerAccount();
    registerSymbolPosition();
    registerOrderUpdate();
    registerBackTestResult();
    registerStrategyExitInfo();
    registerRefData();
}

// Defined outside the anonymous namespace, unlike the other helpers, so the module can call it
// separately from registerValueClasses.
void registerStrategyPnLClass() {
    using ryn::RynStrategyPnL;
    // Follows the same pattern as the other value classes: a default constructor, __repr__ from
    // recordText, and a read-write property for each member.
    valueClass<RynStrategyPnL>("StrategyPnL")
        KOLVEX3_PROPERTY(RynStrategyPnL, id)
        KOLVEX3_PROPERTY(RynStrategyPnL, overallPnL)
        KOLVEX3_PROPERTY(RynStrategyPnL, urPnL)
        KOLVEX3_PROPERTY(RynStrategyPnL, dailyPnL)
        KOLVEX3_PROPERTY(RynStrategyPnL, totalCommission);
}

#undef KOLVEX3_PROPERTY

}  // namespace API2Py
