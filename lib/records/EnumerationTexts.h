#pragma once
// Texts of the trading enumerations and of the bar-type codes, for log lines and the record
// texts of the Python values. A value without a text gives the empty string.
#include <cstdint>
#include <string>

#include "records/TradingEnums.h"

namespace ryn {

std::string orderSideToString(RynOrderSide value);
// 0 reads "UNKNOWN", not "NONE".
std::string positionSideToString(RynPositionSide value);
std::string positionEffectToString(RynPositionEffect value);
std::string orderTypeToString(RynOrderType value);
// Shares the execution type's texts but for 6 "REPLACED" and 14 "ACCEPTED_FOR_BIDDING".
std::string ordStatusToString(RynOrdStatus value);
// 1 reads "NEW" (its enumerator is EXEC_NEW), 6 "REPLACE", 14 "RESTATED".
std::string execTypeToString(RynExecType value);
std::string timeInForceToString(RynTimeInForce value);

}  // namespace ryn

namespace algo {

// 0 "KB_DAILY", 2 "KB_MINUTE", 3 "KB_SECOND", 4 "KB_TICK", 999 "KB_UNINIT"; 1 has no text.
std::string barTypeToString(int32_t barType);
// The binType of a bar list: 0 "KBT_NOT_BIN", 1 "KBT_BIN_SINGLE", 2 "KBT_BIN_GROUP",
// 3 "KBT_BIN_GROUP_COMPRESS".
std::string binTypeToString(int32_t binType);

}  // namespace algo
