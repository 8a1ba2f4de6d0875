/*
 * Formats the algorithmic-order state for logs as brace-wrapped key:value lists. Each text is
 * built in a fresh string stream, so no stream formatting state carries over from one call to the
 * next.
 */
#include "strategy/engine/AlgoTexts.h"

#include <sstream>

#include "common/DateUtil.h"
#include "records/EnumerationTexts.h"

namespace ryn {

std::string algoOrderText(const AlgoOrder& order) {
    std::ostringstream text;
    // Times go through DateUtil::msToStamp, and the integer side is cast to RynPositionSide so
    // that it prints by name. Quantities use the stream's default precision.
    text << "{symbol:" << order.symbol << ",beginTime:" << DateUtil::msToStamp(order.beginTime)
         << ",targetQty:" << order.targetQty
         << ",side:" << positionSideToString(static_cast<RynPositionSide>(order.side)) << ",diffQty:" << order.diffQty
         << ",lastOrderTime:" << DateUtil::msToStamp(order.lastOrderTime) << ",lastOrderQty:" << order.lastOrderQty
         << ",lastPosQty:" << order.lastPosQty << "}";
    return text.str();
}

std::string algoParamText(const AlgoParam& param) {
    std::ostringstream text;
    text << "{algoOn:" << (param.on ? 1 : 0) << ",algoAvgCount:" << param.avg_count
         << ",algoTimeSpan:" << param.time_span << ",algoEndTime:" << param.end_time << "}";
    return text.str();
}

std::string timeVolumeText(const TimeVolume& slot) {
    std::ostringstream text;
    text << "{timeStop:" << DateUtil::msToStamp(slot.timeStop) << ",volume:" << slot.volume
         << ",totalVolume:" << slot.totalVolume << ",count:" << slot.count << "}";
    return text.str();
}

}  // namespace ryn
