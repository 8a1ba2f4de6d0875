// The engine's outgoing instructions: position targets (1004), percent targets (1014) and
// cancels (1013). The engine only sends them; what follows comes back as order, position and
// account events.
#include <algorithm>
#include <cmath>

#include "common/StrategyException.h"
#include "event/EventFactory.h"
#include "event/IdGen.h"
#include "records/EnumerationTexts.h"
#include "records/algo/OrderCancelInstruction.h"
#include "records/algo/PositionInstruction.h"
#include "records/algo/PositionPercentInstruction.h"
#include "strategy/data/DataManager.h"
#include "strategy/engine/StrategyProxy.h"
#include "util/TC_Logger.h"

namespace ryn {

namespace {

// Validates the strategy's trading instructions and sends them to the strategy server as events:
// absolute position targets, percent targets and order cancels. Target instructions first check
// that the run has not ended, that quantity or percent and price are finite, and that the symbol
// is among all focus and held symbols. The first failed check throws and nothing is sent. Each
// target gets a new id from IdGen, which is returned to the caller; cancels carry no id and skip
// the number and symbol checks.
constexpr int32_t POSITION_INSTRUCTION_EVENT_ID = 1004;
constexpr int32_t POSITION_PERCENT_INSTRUCTION_EVENT_ID = 1014;
constexpr int32_t ORDER_CANCEL_INSTRUCTION_EVENT_ID = 1013;
constexpr int32_t TARGET_INSTRUCTION_KIND = 1;
constexpr int32_t CANCEL_INSTRUCTION_KIND = 1;

// Fetches a fresh copy of every focus and held symbol on each call and searches it linearly.
bool isFocusedOrHeld(const std::string& symbol) {
    const std::vector<std::string> symbols = DataManager::getInstance()->getAllFocusAndPositionSymbols();
    return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
}

std::string notFocusedText(const std::string& symbol) { return "symbol not focus and position: '" + symbol + "'"; }

// The int values are cast to the enums only to get their text for the log lines.
std::string sideText(int32_t side) { return positionSideToString(static_cast<RynPositionSide>(side)); }
std::string tifText(int32_t tif) { return timeInForceToString(static_cast<RynTimeInForce>(tif)); }

}  // namespace

// Names the kind of non-finite value in the message: a NaN qty gives "order qty must be a finite
// number, not nan", and negative infinity gives "-inf".
void StrategyProxy::requireFinite(const char* what, double value) {
    if (std::isfinite(value)) return;
    const char* text = std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    throw StrategyException(std::string("order ") + what + " must be a finite number, not " + text);
}

void StrategyProxy::requireFocusedOrHeld(const std::string& symbol) {
    if (isFocusedOrHeld(symbol)) return;
    KLOG_ERROR(notFocusedText(symbol));
    throw StrategyException(notFocusedText(symbol));
}

std::string StrategyProxy::targetPosition(const std::string& symbol, double qty, double price, int32_t side,
                                          int32_t tif, const std::string& remark, const std::string& strategyName,
                                          int32_t orderFlag) {
    requireNotEnded();
    requireFinite("qty", qty);
    requireFinite("price", price);
    requireFocusedOrHeld(symbol);
    KLOG_INFO("targetPosition symbol=" << symbol << "|qty=" << qty << "|price=" << price << "|side=" << sideText(side)
                                       << "|tif=" << tifText(tif) << "|remark=" << remark
                                       << "|strategyName=" << strategyName);
    const EventPtr event = createEvent(POSITION_INSTRUCTION_EVENT_ID);
    algo::PositionInstruction& instruction = event->getObject<algo::PositionInstruction>();
    instruction.symbol = symbol;
    instruction.kind = TARGET_INSTRUCTION_KIND;
    instruction.side = side;
    instruction.qty = qty;
    instruction.price = price;
    instruction.remark = remark;
    instruction.id = IdGen::getInstance()->genInstructionId();
    instruction.strategyName = strategyName;
    instruction.tif = tif;
    // The caller's orderFlag travels in the instruction's mode field; the generated id is read
    // back after sending and returned.
    instruction.mode = orderFlag;
    sendStrategyEvent(event);
    return instruction.id;
}

std::string StrategyProxy::targetPercent(const std::string& symbol, double percent, double price, int32_t side,
                                         int32_t tif, const std::string& remark, const std::string& strategyName) {
    requireNotEnded();
    requireFinite("percent", percent);
    requireFinite("price", price);
    // Unlike targetPosition, a symbol that is neither focused nor held throws here without an
    // error log.
    if (!isFocusedOrHeld(symbol)) throw StrategyException(notFocusedText(symbol));
    KLOG_INFO("targetPercent symbol=" << symbol << "|percent=" << percent << "|price=" << price << "|side="
                                      << sideText(side) << "|tif=" << tifText(tif) << "|remark=" << remark
                                      << "|strategyName=" << strategyName);
    const EventPtr event = createEvent(POSITION_PERCENT_INSTRUCTION_EVENT_ID);
    algo::PositionPercentInstruction& instruction = event->getObject<algo::PositionPercentInstruction>();
    instruction.symbol = symbol;
    instruction.side = side;
    instruction.percent = percent;
    instruction.price = price;
    instruction.tif = tif;
    instruction.remark = remark;
    instruction.id = IdGen::getInstance()->genInstructionId();
    instruction.strategyName = strategyName;
    sendStrategyEvent(event);
    return instruction.id;
}

// Only the ended check applies: symbol and side are sent as given, and no instruction id is
// created or returned.
void StrategyProxy::cancelOrder(const std::string& symbol, int32_t side, const std::string& remark,
                                const std::string& strategyName) {
    requireNotEnded();
    KLOG_INFO("cancel order symbol=" << symbol << "|side=" << sideText(side) << "|remark=" << remark
                                     << "|strategyName=" << strategyName);
    const EventPtr event = createEvent(ORDER_CANCEL_INSTRUCTION_EVENT_ID);
    algo::OrderCancelInstruction& instruction = event->getObject<algo::OrderCancelInstruction>();
    instruction.kind = CANCEL_INSTRUCTION_KIND;
    instruction.symbol = symbol;
    instruction.side = side;
    instruction.remark = remark;
    instruction.strategyName = strategyName;
    sendStrategyEvent(event);
}

}  // namespace ryn
