// The enumerations the module exposes. Each Python value is an int subclass of its enumeration
// type, so a function that takes an enumeration accepts only values of that type. Every
// enumeration is made through `enumeration`, which keeps its constructor to 32-bit numbers.
#include "wrapper_python/EnumRegistration.h"

#include <boost/python.hpp>

#include <string>

#include "records/InterfaceEnums.h"
#include "records/TradingEnums.h"
#include "wrapper_python/EnumValueRange.h"

namespace API2Py {
namespace {

namespace bp = boost::python;

// Registers the enumeration under its Python name; its values are added by the caller.
template <class Enum>
bp::enum_<Enum> enumeration(const char* name) {
    // Constructing enum_ creates the Python type in the current scope; the copy returned below
    // refers to that same type, so values added through it land on the registered enumeration.
    bp::enum_<Enum> type(name);
    limitToNativeRange(type);
    return type;
}

// Registers the two position enumerations, which share the names LONG and SHORT.
void registerPositionEnumerations() {
    // export_values also places each name in the current scope, so a name shared by two
    // enumerations ends up bound to whichever was exported last; LONG and SHORT here are replaced
    // by EPositionType's just below.
    enumeration<ryn::RynPositionSide>("EPositionSide")
        .value("LONG", ryn::PS_LONG)
        .value("SHORT", ryn::PS_SHORT)
        .export_values();
    enumeration<ryn::RynPositionType>("EPositionType")
        .value("TRADE", ryn::PT_TRADE)
        .value("LONG", ryn::PT_LONG)
        .value("SHORT", ryn::PT_SHORT)
        .export_values();
}

// Registers the bar time spans, the quote-level price list and the price mode.
void registerBarAndPriceEnumerations() {
    enumeration<ryn::RYN_BAR_TIMESPAN>("ETimeSpan")
        .value("TICK", ryn::TS_TICK)
        .value("MIN_1", ryn::TS_MIN_1)
        .value("MIN_5", ryn::TS_MIN_5)
        .value("MIN_15", ryn::TS_MIN_15)
        .value("MIN_30", ryn::TS_MIN_30)
        .value("MIN_60", ryn::TS_MIN_60)
        .value("DAY_1", ryn::TS_DAY_1)
        .export_values();

    // Kept as a named handle because its values are added in loops.
    bp::enum_<ryn::RynPriceList> priceList = enumeration<ryn::RynPriceList>("EPriceList");
    // NONE also lands in the current scope and is later rebound, first by ETimeInForce and then by
    // EExecType, whose NONE is the one left.
    priceList.value("NONE", ryn::PL_NONE);
    // The value names must outlive the registration: Boost.Python keeps the pointer.
    static const char* const bidNames[] = {"BID1", "BID2", "BID3", "BID4", "BID5",
                                           "BID6", "BID7", "BID8", "BID9", "BID10"};
    static const char* const askNames[] = {"ASK1", "ASK2", "ASK3", "ASK4", "ASK5",
                                           "ASK6", "ASK7", "ASK8", "ASK9", "ASK10"};
    // Relies on the ten bid constants being consecutive from PL_BID1; for example, level 3
    // registers "BID3" for PL_BID1 + 2.
    for (int32_t level = 1; level <= 10; ++level) {
        priceList.value(bidNames[level - 1], static_cast<ryn::RynPriceList>(ryn::PL_BID1 + level - 1));
    }
    // The ask levels follow the same rule from PL_ASK1, using their own name table.
    for (int32_t level = 1; level <= 10; ++level) {
        priceList.value(askNames[level - 1], static_cast<ryn::RynPriceList>(ryn::PL_ASK1 + level - 1));
    }
    // Must follow both loops, because export_values exports only the values added so far.
    priceList.export_values();

    enumeration<ryn::RynPriceMode>("EPriceMode")
        .value("REAL", ryn::PM_REAL)
        .value("FORMER", ryn::PM_FORMER)
        .export_values();
}

// Registers the order and execution enumerations, with EOrdStatus before EExecType, an order that
// decides who keeps their shared names.
void registerOrderEnumerations() {
    enumeration<ryn::RynOrderSide>("EOrderSide")
        .value("BUY", ryn::OS_BUY)
        .value("SELL", ryn::OS_SELL)
        .export_values();
    enumeration<ryn::RynPositionEffect>("EPositionEffect")
        .value("OPEN", ryn::PE_OPEN)
        .value("CLOSE", ryn::PE_CLOSE)
        .value("CLOSE_TODAY", ryn::PE_CLOSE_TODAY)
        .value("CLOSE_YESTERDAY", ryn::PE_CLOSE_YESTERDAY)
        .export_values();
    enumeration<ryn::RynOrderType>("EOrderType")
        .value("MARKET", ryn::OT_MARKET)
        .value("LIMIT", ryn::OT_LIMIT)
        .export_values();
    // Twelve of these names, such as FILLED and CANCELED, are exported again by EExecType below,
    // which therefore owns them in the current scope.
    enumeration<ryn::RynOrdStatus>("EOrdStatus")
        .value("NEW", ryn::ORD_NEW)
        .value("PARTIALLY_FILLED", ryn::ORD_PARTIALLY_FILLED)
        .value("FILLED", ryn::ORD_FILLED)
        .value("DONE_FOR_DAY", ryn::ORD_DONE_FOR_DAY)
        .value("CANCELED", ryn::ORD_CANCELED)
        .value("REPLACED", ryn::ORD_REPLACED)
        .value("PENDING_CANCEL", ryn::ORD_PENDING_CANCEL)
        .value("STOPPED", ryn::ORD_STOPPED)
        .value("REJECTED", ryn::ORD_REJECTED)
        .value("SUSPENDED", ryn::ORD_SUSPENDED)
        .value("PENDING_NEW", ryn::ORD_PENDING_NEW)
        .value("CALCULATED", ryn::ORD_CALCULATED)
        .value("EXPIRED", ryn::ORD_EXPIRED)
        .value("ACCEPTED_FOR_BIDDING", ryn::ORD_ACCEPTED_FOR_BIDDING)
        .value("PENDING_REPLACE", ryn::ORD_PENDING_REPLACE)
        .export_values();
    enumeration<ryn::RynTimeInForce>("ETimeInForce")
        .value("NONE", ryn::TIF_NONE)
        .value("DAY", ryn::TIF_DAY)
        .value("GOOD_TILL_CANCEL", ryn::TIF_GOOD_TILL_CANCEL)
        .value("AT_THE_OPENING", ryn::TIF_AT_THE_OPENING)
        .value("IMMEDIATE_OR_CANCEL", ryn::TIF_IMMEDIATE_OR_CANCEL)
        .value("FILL_OR_KILL", ryn::TIF_FILL_OR_KILL)
        .value("GOOD_TILL_CROSSING", ryn::TIF_GOOD_TILL_CROSSING)
        .value("GOOD_TILL_DATE", ryn::TIF_GOOD_TILL_DATE)
        .value("AT_THE_CLOSE", ryn::TIF_AT_THE_CLOSE)
        .export_values();
    // EXEC_NEW keeps a distinct name, so EOrdStatus's NEW stays in the current scope.
    enumeration<ryn::RynExecType>("EExecType")
        .value("NONE", ryn::EXEC_NONE)
        .value("EXEC_NEW", ryn::EXEC_NEW)
        .value("PARTIALLY_FILLED", ryn::EXEC_PARTIALLY_FILLED)
        .value("FILLED", ryn::EXEC_FILLED)
        .value("DONE_FOR_DAY", ryn::EXEC_DONE_FOR_DAY)
        .value("CANCELED", ryn::EXEC_CANCELED)
        .value("REPLACE", ryn::EXEC_REPLACE)
        .value("PENDING_CANCEL", ryn::EXEC_PENDING_CANCEL)
        .value("STOPPED", ryn::EXEC_STOPPED)
        .value("REJECTED", ryn::EXEC_REJECTED)
        .value("SUSPENDED", ryn::EXEC_SUSPENDED)
        .value("PENDING_NEW", ryn::EXEC_PENDING_NEW)
        .value("CALCULATED", ryn::EXEC_CALCULATED)
        .value("EXPIRED", ryn::EXEC_EXPIRED)
        .value("RESTATED", ryn::EXEC_RESTATED)
        .value("PENDING_REPLACE", ryn::EXEC_PENDING_REPLACE)
        .export_values();
}

// Registers rate types, currencies, currency pairs and field data types; none of their exported
// names repeats one from the other groups.
void registerCurrencyEnumerations() {
    enumeration<ryn::RynExchangeRateType>("EExchangeRateType")
        .value("ERT_DAILY", ryn::ERT_DAILY)
        .value("ERT_MONTH", ryn::ERT_MONTH)
        .export_values();

    // The loop below maps each code to currencyNames[code - CT_CNY], so CT_CNY + 1 gets "CT_USD";
    // the table must list its 25 names in the constants' order.
    static const char* const currencyNames[] = {
        "CT_CNY", "CT_USD", "CT_HKD", "CT_JPY", "CT_EUR", "CT_GBP", "CT_MYR", "CT_RUB", "CT_CHF",
        "CT_AUD", "CT_CAD", "CT_NZD", "CT_SGD", "CT_ZAR", "CT_KRW", "CT_AED", "CT_SAR", "CT_DKK",
        "CT_HUF", "CT_MXN", "CT_NOK", "CT_PLN", "CT_SEK", "CT_TRY", "CT_THB"};
    bp::enum_<ryn::RynCurrencyType> currency = enumeration<ryn::RynCurrencyType>("ECurrencyType");
    for (int32_t code = ryn::CT_CNY; code <= ryn::CT_THB; ++code) {
        currency.value(currencyNames[code - ryn::CT_CNY], static_cast<ryn::RynCurrencyType>(code));
    }
    currency.export_values();

    enumeration<ryn::RynCurrencyExchange>("ECurrencyExchange")
        .value("CE_USD2CNY", ryn::CE_USD2CNY)
        .value("CE_HKD2CNY", ryn::CE_HKD2CNY)
        .value("CE_JPY2CNY", ryn::CE_JPY2CNY)
        .value("CE_EUR2CNY", ryn::CE_EUR2CNY)
        .value("CE_GBP2CNY", ryn::CE_GBP2CNY)
        .value("CE_CHF2CNY", ryn::CE_CHF2CNY)
        .value("CE_AUD2CNY", ryn::CE_AUD2CNY)
        .value("CE_CAD2CNY", ryn::CE_CAD2CNY)
        .value("CE_NZD2CNY", ryn::CE_NZD2CNY)
        .value("CE_SGD2CNY", ryn::CE_SGD2CNY)
        .value("CE_CNY2MYR", ryn::CE_CNY2MYR)
        .value("CE_CNY2RUB", ryn::CE_CNY2RUB)
        .value("CE_CNY2ZAR", ryn::CE_CNY2ZAR)
        .value("CE_CNY2KRW", ryn::CE_CNY2KRW)
        .value("CE_CNY2AED", ryn::CE_CNY2AED)
        .value("CE_CNY2SAR", ryn::CE_CNY2SAR)
        .value("CE_CNY2DKK", ryn::CE_CNY2DKK)
        .value("CE_CNY2HUF", ryn::CE_CNY2HUF)
        .value("CE_CNY2MXN", ryn::CE_CNY2MXN)
        .value("CE_CNY2NOK", ryn::CE_CNY2NOK)
        .value("CE_CNY2PLN", ryn::CE_CNY2PLN)
        .value("CE_CNY2SEK", ryn::CE_CNY2SEK)
        .value("CE_CNY2TRY", ryn::CE_CNY2TRY)
        .value("CE_CNY2THB", ryn::CE_CNY2THB)
        .export_values();

    // Registering this type also lets getFieldDataType's return value reach Python as an
    // EFieldDataType.
    enumeration<ryn::FieldDataType>("EFieldDataType")
        .value("UNKNOWN", ryn::FDT_UNKNOWN)
        .value("SERIES", ryn::FDT_SERIES)
        .value("TABLE", ryn::FDT_TABLE)
        .export_values();
}

}  // namespace

// The call order decides which enumeration owns a shared name in the current scope, because the
// later registration wins; reordering these calls changes what NONE, LONG or FILLED mean there.
void registerEnumerations() {
    registerPositionEnumerations();
    registerBarAndPriceEnumerations();
    registerOrderEnumerations();
    registerCurrencyEnumerations();
}

}  // namespace API2Py
