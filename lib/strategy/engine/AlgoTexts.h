#pragma once
// The log texts of the algorithmic-order state: "{key:value,...}" with times as stamps
// (yyyymmdd-HHMMSS-mmm), sides by name and numbers in the default stream form.
#include <string>

#include "records/AlgoParam.h"
#include "strategy/engine/AlgoOrder.h"
#include "strategy/engine/TimeVolume.h"

namespace ryn {

std::string algoOrderText(const AlgoOrder& order);
// The on flag is written as 0 or 1.
std::string algoParamText(const AlgoParam& param);
std::string timeVolumeText(const TimeVolume& slot);

}  // namespace ryn
