#pragma once
// Raised by the socket wrapper of the transport.
#include "util/TC_Exception.h"

namespace sdkzif {

class TC_Socket_Exception : public TC_Exception {
public:
    using TC_Exception::TC_Exception;
};

}  // namespace sdkzif
