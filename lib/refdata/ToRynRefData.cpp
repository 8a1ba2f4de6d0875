/*
 * Copies a wire record into the Python-facing record one field at a time. Every field except
 * valuePerUnit is assigned directly; valuePerUnit changes type, so it is narrowed through
 * truncatedToInt32.
 */
#include "refdata/ToRynRefData.h"

#include "util/Int32Narrowing.h"

namespace ryn {

RynRefData toRynRefData(const algo::RefData& refData) {
    RynRefData value;
    value.symbol = refData.symbol;
    value.exchange = refData.exchange;
    value.marketName = refData.marketName;
    value.currency = refData.currency;
    value.lotSize = refData.lotSize;
    value.name = refData.name;
    value.tplus = refData.tplus;
    // Example: 2.9 becomes 2 and -2.9 becomes -2, while 1e10 becomes the int32 maximum.
    value.valuePerUnit = sdkzif::truncatedToInt32(refData.valuePerUnit);
    value.marginRate = refData.marginRate;
    value.shortSellable = refData.shortSellable;
    value.priceTick = refData.priceTick;
    value.exchSymbol = refData.exchSymbol;
    value.isStandard = refData.isStandard;
    value.tradeMarket = refData.tradeMarket;
    value.listDate = refData.listDate;
    value.lastTradeDate = refData.lastTradeDate;
    value.productName = refData.productName;
    return value;
}

}  // namespace ryn
