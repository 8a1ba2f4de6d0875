#pragma once
// The history request of a symbol's one-minute bars that the bar-store tests read back.
#include <cstdint>
#include <string>

#include "common/DateUtil.h"
#include "records/algo/KBarReq.h"

namespace kolvex3test {

// The symbol's last `count` one-minute bars up to 15:00 of the day.
inline algo::KBarReq minuteHistoryRequest(const std::string& symbol, int32_t date, uint32_t count) {
    algo::KBarReq request;
    request.symbol = symbol;
    request.barType = 2;
    request.interval = 1;
    request.endTime = ryn::DateUtil::dateStrToMs(std::to_string(date)) + 15 * 3600 * 1000;
    request.count = count;
    return request;
}

}  // namespace kolvex3test
