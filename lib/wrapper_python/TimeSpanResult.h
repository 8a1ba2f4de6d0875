#pragma once
// A bar span in seconds returned to Python as an ETimeSpan value.
#include <cstdint>

#include "records/InterfaceEnums.h"

namespace API2Py {

// Any number of seconds that fits 32 bits (the enumeration's width); others raise OverflowError.
ryn::RYN_BAR_TIMESPAN timeSpanOf(int64_t seconds);

}  // namespace API2Py
