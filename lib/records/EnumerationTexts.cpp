/*
 * Maps enumeration values to texts. The trading enumerations index static tables through the
 * bounds-checked textAt, while the bar and bin codes use switches. Every value without a text
 * gives the empty string.
 */
#include "records/EnumerationTexts.h"

#include <array>

namespace {

// The text at position `value` of a table of consecutive values starting at 0, else "".
template <std::size_t Count>
std::string textAt(const std::array<const char*, Count>& texts, int32_t value) {
    // Negatives are rejected before the cast to size_t, so they cannot wrap into a huge index. For
    // a 16-entry table, -1 and 16 both give the empty string, and 15 gives the last entry.
    if (value < 0 || static_cast<std::size_t>(value) >= Count) return std::string();
    return texts[static_cast<std::size_t>(value)];
}

// Order status and execution type differ only at 6 and 14.
std::array<const char*, 16> orderStateTexts(const char* sixth, const char* fourteenth) {
    // Builds the 16 shared texts with the two differing entries placed at positions 6 and 14. It
    // returns by value, so each caller's static keeps its own array.
    return {"NONE",       "NEW",      "PARTIALLY_FILLED", "FILLED",
            "DONE_FOR_DAY", "CANCELED", sixth,            "PENDING_CANCEL",
            "STOPPED",    "REJECTED", "SUSPENDED",      "PENDING_NEW",
            "CALCULATED", "EXPIRED",  fourteenth,       "PENDING_REPLACE"};
}

}  // namespace

namespace ryn {

std::string orderSideToString(RynOrderSide value) {
    static const std::array<const char*, 3> texts{"NONE", "BUY", "SELL"};
    // The enumeration converts to int32_t for textAt: 1 gives "BUY", 2 gives "SELL", and 3 or more
    // gives the empty string.
    return textAt(texts, value);
}

std::string positionSideToString(RynPositionSide value) {
    static const std::array<const char*, 3> texts{"UNKNOWN", "LONG", "SHORT"};
    return textAt(texts, value);
}

std::string positionEffectToString(RynPositionEffect value) {
    static const std::array<const char*, 5> texts{"NONE", "OPEN", "CLOSE", "CLOSE_TODAY",
                                                  "CLOSE_YESTERDAY"};
    return textAt(texts, value);
}

std::string orderTypeToString(RynOrderType value) {
    static const std::array<const char*, 3> texts{"NONE", "MARKET", "LIMIT"};
    return textAt(texts, value);
}

std::string ordStatusToString(RynOrdStatus value) {
    static const std::array<const char*, 16> texts =
        orderStateTexts("REPLACED", "ACCEPTED_FOR_BIDDING");
    return textAt(texts, value);
}

std::string execTypeToString(RynExecType value) {
    // The same 16-entry layout as the order status, but with "REPLACE" at 6 and "RESTATED" at 14.
    static const std::array<const char*, 16> texts = orderStateTexts("REPLACE", "RESTATED");
    return textAt(texts, value);
}

std::string timeInForceToString(RynTimeInForce value) {
    static const std::array<const char*, 9> texts{
        "NONE",           "DAY",          "GOOD_TILL_CANCEL",   "AT_THE_OPENING",
        "IMMEDIATE_OR_CANCEL", "FILL_OR_KILL", "GOOD_TILL_CROSSING", "GOOD_TILL_DATE",
        "AT_THE_CLOSE"};
    // Nine entries, so values 0 to 8 have texts and 9 or more gives the empty string.
    return textAt(texts, value);
}

}  // namespace ryn

namespace algo {

std::string barTypeToString(int32_t barType) {
    // The codes are not consecutive (1 is skipped and 999 stands apart), so a switch replaces a
    // table here.
    switch (barType) {
        case 0: return "KB_DAILY";
        case 2: return "KB_MINUTE";
        case 3: return "KB_SECOND";
        case 4: return "KB_TICK";
        case 999: return "KB_UNINIT";
        default: return std::string();
    }
}

std::string binTypeToString(int32_t binType) {
    switch (binType) {
        case 0: return "KBT_NOT_BIN";
        case 1: return "KBT_BIN_SINGLE";
        case 2: return "KBT_BIN_GROUP";
        case 3: return "KBT_BIN_GROUP_COMPRESS";
        // Any other code, negatives included, gives the empty string.
        default: return std::string();
    }
}

}  // namespace algo
