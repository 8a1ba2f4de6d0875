#pragma once
// Enumerations that the strategy's Python code passes and receives besides the trading ones of
// TradingEnums.h: position kinds, bar spans, price levels and adjustment modes, exchange-rate
// kinds, currencies and currency pairs, and the kinds of data fields.
#include <cstdint>

namespace ryn {

enum RynPositionType : int32_t {
    PT_TRADE = 0,
    PT_LONG = 1,
    PT_SHORT = 2,
};

// A bar span in seconds; any number of seconds is accepted, these are the named ones.
enum RYN_BAR_TIMESPAN : int32_t {
    TS_TICK = 0,
    TS_MIN_1 = 60,
    TS_MIN_5 = 300,
    TS_MIN_15 = 900,
    TS_MIN_30 = 1800,
    TS_MIN_60 = 3600,
    TS_DAY_1 = 86400,
};

// Depth levels: BIDn is n, ASKn is 100 + n.
enum RynPriceList : int32_t {
    PL_NONE = 0,
    PL_BID1 = 1, PL_BID2, PL_BID3, PL_BID4, PL_BID5, PL_BID6, PL_BID7, PL_BID8, PL_BID9, PL_BID10,
    PL_ASK1 = 101, PL_ASK2, PL_ASK3, PL_ASK4, PL_ASK5, PL_ASK6, PL_ASK7, PL_ASK8, PL_ASK9, PL_ASK10,
};

// Price adjustment of history bars: 0 unadjusted, 1 backward ex-rights adjustment.
enum RynPriceMode : int32_t {
    PM_REAL = 0,
    PM_FORMER = 1,
};

enum RynExchangeRateType : int32_t {
    ERT_DAILY = 1,
    ERT_MONTH = 2,
};

enum RynCurrencyType : int32_t {
    CT_CNY = 1, CT_USD, CT_HKD, CT_JPY, CT_EUR, CT_GBP, CT_MYR, CT_RUB, CT_CHF, CT_AUD, CT_CAD,
    CT_NZD, CT_SGD, CT_ZAR, CT_KRW, CT_AED, CT_SAR, CT_DKK, CT_HUF, CT_MXN, CT_NOK, CT_PLN,
    CT_SEK, CT_TRY, CT_THB,
};

// A pair from currency X to CNY is 100 × X + 1; from CNY to currency X it is 100 + X.
enum RynCurrencyExchange : int32_t {
    CE_USD2CNY = 100 * CT_USD + 1,
    CE_HKD2CNY = 100 * CT_HKD + 1,
    CE_JPY2CNY = 100 * CT_JPY + 1,
    CE_EUR2CNY = 100 * CT_EUR + 1,
    CE_GBP2CNY = 100 * CT_GBP + 1,
    CE_CHF2CNY = 100 * CT_CHF + 1,
    CE_AUD2CNY = 100 * CT_AUD + 1,
    CE_CAD2CNY = 100 * CT_CAD + 1,
    CE_NZD2CNY = 100 * CT_NZD + 1,
    CE_SGD2CNY = 100 * CT_SGD + 1,
    CE_CNY2MYR = 100 + CT_MYR,
    CE_CNY2RUB = 100 + CT_RUB,
    CE_CNY2ZAR = 100 + CT_ZAR,
    CE_CNY2KRW = 100 + CT_KRW,
    CE_CNY2AED = 100 + CT_AED,
    CE_CNY2SAR = 100 + CT_SAR,
    CE_CNY2DKK = 100 + CT_DKK,
    CE_CNY2HUF = 100 + CT_HUF,
    CE_CNY2MXN = 100 + CT_MXN,
    CE_CNY2NOK = 100 + CT_NOK,
    CE_CNY2PLN = 100 + CT_PLN,
    CE_CNY2SEK = 100 + CT_SEK,
    CE_CNY2TRY = 100 + CT_TRY,
    CE_CNY2THB = 100 + CT_THB,
};

// What a data field holds: a series (one number per symbol and day) or a table of typed columns.
enum FieldDataType : int32_t {
    FDT_UNKNOWN = 0,
    FDT_SERIES = 1,
    FDT_TABLE = 2,
};

}  // namespace ryn
