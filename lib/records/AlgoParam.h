#pragma once
// The parameters of algorithmic (VWAP) order slicing, set by the strategy through the
// configuration interface and checked by the strategy engine. time_span is a bar interval in
// seconds; end_time a time of day written as six digits.
#include <cstdint>
#include <string>

struct AlgoParam {
    bool on = false;
    int32_t avg_count = 5;
    int32_t time_span = 0;
    std::string end_time = "145500";
};
