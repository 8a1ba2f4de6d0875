#pragma once
// The strategy kit's exception: configuration, run-parameter and start-up errors.
#include "util/TC_Exception.h"

namespace ryn {

class StrategyException : public sdkzif::TC_Exception {
public:
    using sdkzif::TC_Exception::TC_Exception;
};

}  // namespace ryn
