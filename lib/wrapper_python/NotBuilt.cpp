/*
 * Builds the exception's message from the function name; notBuilt throws it.
 */
#include "wrapper_python/NotBuilt.h"

namespace API2Py {

NotBuiltError::NotBuiltError(const std::string& functionName)
    : std::logic_error(functionName + " is not available in this build of kolvex3") {}

void notBuilt(const char* functionName) { throw NotBuiltError(functionName); }

}  // namespace API2Py
