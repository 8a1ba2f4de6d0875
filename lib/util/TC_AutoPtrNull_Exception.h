#pragma once
// Raised by an access to the object through a null TC_AutoPtr.
#include "util/TC_Exception.h"

namespace sdkzif {

class TC_AutoPtrNull_Exception : public TC_Exception {
public:
    using TC_Exception::TC_Exception;
};

}  // namespace sdkzif
