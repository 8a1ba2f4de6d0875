#pragma once
// Raised by the time-rolled log file when its file cannot be opened.
#include "util/TC_Exception.h"

namespace sdkzif {

class TC_Logger_Exception : public TC_Exception {
public:
    using TC_Exception::TC_Exception;
};

}  // namespace sdkzif
