/*
 * Declares the trading enumerations with int32 as the underlying type, so each value fits the
 * int32 fields that records carry. Every enumeration starts at 0 as its none or unknown value,
 * which matches the records' zero defaults.
 */
#pragma once
// The trading enumerations. Records carry them as int32 fields; the Python-facing values hold
// them typed. Their texts are given by the functions of EnumerationTexts.h.
#include <cstdint>

namespace ryn {

enum RynOrderSide : int32_t {
    OS_NONE = 0,
    OS_BUY = 1,
    OS_SELL = 2,
};

enum RynPositionSide : int32_t {
    PS_UNKNOWN = 0,
    PS_LONG = 1,
    PS_SHORT = 2,
};

enum RynPositionEffect : int32_t {
    PE_NONE = 0,
    PE_OPEN = 1,
    PE_CLOSE = 2,
    PE_CLOSE_TODAY = 3,
    PE_CLOSE_YESTERDAY = 4,
};

enum RynOrderType : int32_t {
    OT_NONE = 0,
    OT_MARKET = 1,
    OT_LIMIT = 2,
};

// Codes 0 to 13 carry the same meanings as RynExecType's. Code 14 differs (accepted for bidding
// here, restated there), so converting one enumeration to the other by number holds only up to 13.
enum RynOrdStatus : int32_t {
    ORD_NONE = 0,
    ORD_NEW = 1,
    ORD_PARTIALLY_FILLED = 2,
    ORD_FILLED = 3,
    ORD_DONE_FOR_DAY = 4,
    ORD_CANCELED = 5,
    ORD_REPLACED = 6,
    ORD_PENDING_CANCEL = 7,
    ORD_STOPPED = 8,
    ORD_REJECTED = 9,
    ORD_SUSPENDED = 10,
    ORD_PENDING_NEW = 11,
    ORD_CALCULATED = 12,
    ORD_EXPIRED = 13,
    ORD_ACCEPTED_FOR_BIDDING = 14,
    ORD_PENDING_REPLACE = 15,
};

enum RynExecType : int32_t {
    EXEC_NONE = 0,
    EXEC_NEW = 1,
    EXEC_PARTIALLY_FILLED = 2,
    EXEC_FILLED = 3,
    EXEC_DONE_FOR_DAY = 4,
    EXEC_CANCELED = 5,
    EXEC_REPLACE = 6,
    EXEC_PENDING_CANCEL = 7,
    EXEC_STOPPED = 8,
    EXEC_REJECTED = 9,
    EXEC_SUSPENDED = 10,
    EXEC_PENDING_NEW = 11,
    EXEC_CALCULATED = 12,
    EXEC_EXPIRED = 13,
    EXEC_RESTATED = 14,
    EXEC_PENDING_REPLACE = 15,
};

enum RynTimeInForce : int32_t {
    TIF_NONE = 0,
    TIF_DAY = 1,
    TIF_GOOD_TILL_CANCEL = 2,
    TIF_AT_THE_OPENING = 3,
    TIF_IMMEDIATE_OR_CANCEL = 4,
    TIF_FILL_OR_KILL = 5,
    TIF_GOOD_TILL_CROSSING = 6,
    TIF_GOOD_TILL_DATE = 7,
    TIF_AT_THE_CLOSE = 8,
};

}  // namespace ryn
