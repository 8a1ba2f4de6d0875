#pragma once
// Raised by the framework JSON reader and the records' JSON readers.
#include "util/TC_Exception.h"

namespace sdkzif {

class TC_Json_Exception : public TC_Exception {
public:
    using TC_Exception::TC_Exception;
};

}  // namespace sdkzif
